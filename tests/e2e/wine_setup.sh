#!/bin/sh
# shellcheck disable=SC2016 # the checks' conditions are code, run by check
# The Windows setup program under Wine, as a user installs, uses, upgrades and removes the
# tester: a silent install for the current user; the program files (the zip's, stripped,
# with the icon and version resource), the working folder with the sample text files, the
# Start-menu shortcut and the entry in the list of installed programs; the tester started
# as the shortcut starts it (target and working folder read back from the shortcut) through
# the window test's screens against the simulated petrol car; the user's edit of
# menutexts.txt kept by a second install; a silent uninstall that leaves the working folder.
#   wine_setup.sh EOBD BOXSIM SOURCE_DIR OUT_DIR SETUP WINDOWS_ZIP WINE_PREFIX VERSION
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/wine.sh"
# shellcheck disable=SC2034 # VERSION is read by the checks
EOBD=$1 BOXSIM=$2 SOURCE=$3 OUT=$4 SETUP=$5 ZIP=$6 PREFIX=$7 VERSION=$8
wine_skip_unless "$SETUP" "$ZIP"

NAME="EOBD Tester"
KEY='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\eobd'

rm -rf "$OUT"
mkdir -p "$OUT"
unzip -q "$ZIP" -d "$OUT/zip"
PACKAGE="$OUT/zip/eobd"
trap wine_down EXIT
wine_up "$PREFIX"

failures=0
# check MESSAGE CONDITION: the condition is shell code, run when the check is made. (printf,
# not echo: Windows paths hold backslashes.)
check() {
    if eval "$2"; then
        printf 'ok: %s\n' "$1"
    else
        printf 'FAILED: %s\n' "$1"
        failures=$((failures + 1))
    fi
}
# The user's folders as Windows names them, and where they are here.
windows_folder() { wine cmd.exe /c "echo %$1%" | tr -d '\r'; }
unix_path() { winepath -u "$1" 2>/dev/null; }
# A value of the program's entry in the list of installed programs (empty when not there).
reg_value() {
    wine reg query "$KEY" /v "$1" 2>/dev/null | tr -d '\r' |
        awk -v name="$1" '$1 == name { sub(/^ *[^ ]+ +[^ ]+ +/, ""); print }'
}
registered() { wine reg query "$KEY" >/dev/null 2>&1; }
# The files of a folder, one relative path a line.
files_of() { (cd "$1" && find . -type f | sort); }
same_files() {
    for f in $(cd "$1" && find . -type f); do cmp -s "$1/$f" "$2/$f" || return 1; done
}

LOCAL_WIN=$(windows_folder LOCALAPPDATA)
PROFILE_WIN=$(windows_folder USERPROFILE)
APPDATA_WIN=$(windows_folder APPDATA)
INSTALL_WIN="$LOCAL_WIN\\Programs\\$NAME"
WORKDIR_WIN="$PROFILE_WIN\\Documents\\$NAME"
INSTALL=$(unix_path "$INSTALL_WIN")
WORKDIR=$(unix_path "$WORKDIR_WIN")
LNK=$(unix_path "$APPDATA_WIN\\Microsoft\\Windows\\Start Menu\\Programs\\$NAME.lnk")
if [ -z "$INSTALL" ] || [ -z "$WORKDIR" ] || [ -z "$LNK" ]; then
    echo "no user folders in the prefix" >&2
    exit 1
fi
# A clean user: nothing left from an earlier run.
rm -rf "$INSTALL" "$WORKDIR" "$LNK"
wine reg delete "$KEY" /f >/dev/null 2>&1 || true

echo "== silent install"
wine "$SETUP" /S && rc=0 || rc=$?
check "the setup ends with exit code 0 ($rc)" '[ "$rc" = 0 ]'
files_of "$PACKAGE" >"$OUT/zip-files.txt"
{ files_of "$PACKAGE"; echo ./uninstall.exe; } | sort >"$OUT/expected-files.txt"
files_of "$INSTALL" >"$OUT/installed-files.txt" || true
check "$INSTALL_WIN holds the zip's files and the uninstaller, nothing else" \
    'cmp -s "$OUT/expected-files.txt" "$OUT/installed-files.txt"'
check "every installed file is the zip's" 'same_files "$PACKAGE" "$INSTALL"'
python3 "$HERE/winfile.py" pe "$INSTALL/eobd.exe" >"$OUT/eobd-exe.txt"
fact() { sed -n "s/^$1=//p" "$OUT/eobd-exe.txt"; }
ICON_SIZES=$(fact icon-sizes)
check "eobd.exe carries the icon in 16 to 256 pixels ($ICON_SIZES)" \
    '[ "${ICON_SIZES%% *}" = 16 ] && [ "${ICON_SIZES##* }" = 256 ]'
# Explorer shows the first icon; Qt gives the windows the one named IDI_ICON1.
check "eobd.exe's first icon is the one its windows show ($(fact icon-name))" \
    '[ "$(fact icon-name)" = IDI_ICON1 ]'
check "eobd.exe: product name \"$(fact ProductName)\", version $(fact ProductVersion), file version $(fact fixed-file-version)" \
    '[ "$(fact ProductName)" = "$NAME" ] && [ "$(fact ProductVersion)" = "$VERSION" ] && [ "$(fact fixed-file-version)" = "$VERSION.0" ]'
check "eobd.exe has a description (\"$(fact FileDescription)\")" '[ -n "$(fact FileDescription)" ]'
unstripped=""
for f in $(cd "$PACKAGE" && find . -name '*.exe' -o -name '*.dll'); do
    python3 "$HERE/winfile.py" pe "$PACKAGE/$f" | grep -q '^sections=.*\.debug' && unstripped="$unstripped $f"
done
check "the programs and libraries are stripped (with debug information:${unstripped:- none})" \
    '[ -z "$unstripped" ]'

check "the working folder $WORKDIR_WIN holds the sample menutexts.txt and DTCtexts.txt" \
    'cmp -s "$SOURCE/assets/menutexts.txt" "$WORKDIR/menutexts.txt" &&
        cmp -s "$SOURCE/assets/DTCtexts.txt" "$WORKDIR/DTCtexts.txt"'

python3 "$HERE/winfile.py" lnk "$LNK" >"$OUT/shortcut.txt" || : >"$OUT/shortcut.txt"
TARGET_WIN=$(sed -n 's/^target=//p' "$OUT/shortcut.txt")
START_IN_WIN=$(sed -n 's/^workdir=//p' "$OUT/shortcut.txt")
check "the Start-menu shortcut starts $TARGET_WIN" '[ "$TARGET_WIN" = "$INSTALL_WIN\\eobd.exe" ]'
check "the Start-menu shortcut starts it in $START_IN_WIN" '[ "$START_IN_WIN" = "$WORKDIR_WIN" ]'

wine reg query "$KEY" >"$OUT/registry.txt" 2>&1 || true
check "the list of installed programs names $(reg_value DisplayName) $(reg_value DisplayVersion)" \
    '[ "$(reg_value DisplayName)" = "$NAME" ] && [ "$(reg_value DisplayVersion)" = "$VERSION" ]'
check "its icon is eobd.exe's" '[ "$(reg_value DisplayIcon)" = "$INSTALL_WIN\\eobd.exe,0" ]'
check "its publisher is named" '[ -n "$(reg_value Publisher)" ]'
check "its install location is $INSTALL_WIN" '[ "$(reg_value InstallLocation)" = "$INSTALL_WIN" ]'
check "its uninstall commands are the uninstaller's" \
    '[ "$(reg_value UninstallString)" = "\"$INSTALL_WIN\\uninstall.exe\"" ] &&
        [ "$(reg_value QuietUninstallString)" = "\"$INSTALL_WIN\\uninstall.exe\" /S" ]'
check "it offers no modify or repair" \
    '[ "$(reg_value NoModify)" = 0x1 ] && [ "$(reg_value NoRepair)" = 0x1 ]'
estimated=$(($(reg_value EstimatedSize)))
installed=$(du -sk "$INSTALL" | cut -f1)
check "its estimated size, $estimated KB, is the installed $installed KB" \
    '[ $((estimated * 10)) -ge $((installed * 9)) ] && [ $((estimated * 10)) -le $((installed * 11)) ]'

echo "== the user picks COM3 in menutexts.txt and starts the tester from the Start menu"
sed -i '2s/^./3/' "$WORKDIR/menutexts.txt"
cp "$WORKDIR/menutexts.txt" "$OUT/menutexts-edited.txt"
EXE=$(unix_path "$TARGET_WIN")
START_IN=$(unix_path "$START_IN_WIN")
wine_down
EOBD_WORKDIR=$START_IN "$HERE/wine_window.sh" "$EOBD" "$BOXSIM" "$SOURCE" "$OUT/window" "$EXE" \
    "$PREFIX" && rc=0 || rc=$?
check "the installed tester reaches the live data and trouble codes of the petrol car" \
    '[ "$rc" = 0 ]'
wine_up "$PREFIX"

echo "== the setup while the tester runs"
# A running program can be neither replaced nor removed: the silent setup gives up with
# exit code 2 and leaves the install as it is.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$OUT/display" >"$OUT/xvfb.log" 2>&1 &
XVFB=$!
trap 'wine_down; kill "$XVFB" 2>/dev/null || true' EXIT
for _ in $(seq 100); do [ -s "$OUT/display" ] && break; sleep 0.1; done
DISPLAY=":$(head -n 1 "$OUT/display")"
export DISPLAY
(cd "$START_IN" && exec wine "$EXE") >"$OUT/running.log" 2>&1 &
for _ in $(seq 600); do
    xdotool search --name '^tarvik$' >/dev/null 2>&1 && break
    sleep 0.1
done
check "the tester is running" "xdotool search --name '^tarvik\$' >/dev/null 2>&1"
wine "$SETUP" /S && rc=0 || rc=$?
check "the setup gives up with exit code 2 ($rc)" '[ "$rc" = 2 ]'
check "and leaves the program files, the shortcut and the entry as they were" \
    'same_files "$PACKAGE" "$INSTALL" && [ -f "$LNK" ] && registered'
wine_down
kill "$XVFB" 2>/dev/null || true
wait "$XVFB" 2>/dev/null || true
unset DISPLAY
wine_up "$PREFIX"

echo "== the setup again, over the install"
# The user removed DTCtexts.txt, and put a file of their own beside the program; a damaged
# program file is repaired.
rm "$WORKDIR/DTCtexts.txt"
echo "my notes" >"$INSTALL/notes.txt"
: >"$INSTALL/Qt6Core.dll"
wine "$SETUP" /S && rc=0 || rc=$?
check "the second setup ends with exit code 0 ($rc)" '[ "$rc" = 0 ]'
check "the user's edit of menutexts.txt is kept" \
    'cmp -s "$OUT/menutexts-edited.txt" "$WORKDIR/menutexts.txt"'
check "the missing DTCtexts.txt is put back" \
    'cmp -s "$SOURCE/assets/DTCtexts.txt" "$WORKDIR/DTCtexts.txt"'
check "every program file is the zip's again" 'same_files "$PACKAGE" "$INSTALL"'
check "the user's file beside the program stays" '[ -f "$INSTALL/notes.txt" ]'
check "the shortcut and the entry are there" '[ -f "$LNK" ] && registered'

echo "== silent uninstall, as the list of installed programs runs it"
QUIET=$(reg_value QuietUninstallString)
UNINSTALLER_WIN=$(printf '%s' "$QUIET" | sed -n 's/^"\([^"]*\)" \/S$/\1/p')
wine "$(unix_path "$UNINSTALLER_WIN")" /S && rc=0 || rc=$?
check "the uninstaller ends with exit code 0 ($rc)" '[ "$rc" = 0 ]'
# It goes on from a copy of itself in the temporary folder; the entry is removed last.
for _ in $(seq 120); do registered || break; sleep 0.5; done
check "the entry in the list of installed programs is gone" '! registered'
check "the program files are gone, the user's file stays ($(files_of "$INSTALL" | tr '\n' ' '))" \
    '[ "$(files_of "$INSTALL")" = ./notes.txt ]'
check "the shortcut is gone" '[ ! -e "$LNK" ]'
check "the working folder and the edited menutexts.txt stay" \
    'cmp -s "$OUT/menutexts-edited.txt" "$WORKDIR/menutexts.txt" && [ -f "$WORKDIR/DTCtexts.txt" ]'
[ "$failures" -eq 0 ]
