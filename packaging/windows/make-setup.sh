#!/bin/sh
# shellcheck disable=SC2016,SC1003 # NSIS's $INSTDIR and Windows' backslashes, written as they are
# Makes the Windows setup program with NSIS (makensis, Debian package nsis).
#
#   make-setup.sh PACKAGE DEFINES OUTFILE
#
# PACKAGE is the folder the setup installs (the same files as the zip, with the sample
# menutexts.txt and DTCtexts.txt), DEFINES the setup-defines.nsh that the Windows CMake build
# writes (name and version), OUTFILE the setup program to write.
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
if [ $# -ne 3 ]; then
    sed -n '4,8p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
fi
PACKAGE=$(cd "$1" && pwd)
DEFINES=$(realpath "$2")
OUTFILE=$(realpath "$3")
for f in eobd.exe menutexts.txt DTCtexts.txt; do
    [ -f "$PACKAGE/$f" ] || { echo "make-setup.sh: $PACKAGE/$f is missing" >&2; exit 1; }
done

# Beside the defines, in the build folder.
LISTS=$(dirname "$DEFINES")

# The file lists: the setup installs every file of PACKAGE, and its uninstaller removes
# exactly these, then each folder only when it is empty.
(
    cd "$PACKAGE"
    if find . | grep -q '["$`]'; then
        echo "make-setup.sh: a file name in $PACKAGE has a character NSIS would read" >&2
        exit 1
    fi
    find . -type d | sort | while read -r dir; do
        rel=${dir#.}
        win=$(printf '%s' "$rel" | tr / '\\')
        printf 'SetOutPath "$INSTDIR%s"\n' "$win"
        find "$dir" -mindepth 1 -maxdepth 1 -type f | sort | while read -r file; do
            printf 'File "%s/%s"\n' "$PACKAGE" "${file#./}"
        done
    done >"$LISTS/setup-install-files.nsh"
    {
        find . -type f | sort | while read -r file; do
            printf 'Delete "$INSTDIR\\%s"\n' "$(printf '%s' "${file#./}" | tr / '\\')"
        done
        # Deepest first; the install folder itself last, by the uninstaller.
        find . -mindepth 1 -type d | sort -r | while read -r dir; do
            printf 'RMDir "$INSTDIR\\%s"\n' "$(printf '%s' "${dir#./}" | tr / '\\')"
        done
    } >"$LISTS/setup-uninstall-files.nsh"
)

makensis -V2 -NOCD \
    -DDEFINES="$DEFINES" -DPACKAGE="$PACKAGE" -DICON="$HERE/eobd.ico" \
    -DINSTALL_FILES="$LISTS/setup-install-files.nsh" -DUNINSTALL_FILES="$LISTS/setup-uninstall-files.nsh" \
    -DOUTFILE="$OUTFILE" "$HERE/eobd-setup.nsi"
