# Sourced by the tests that run the Windows build under Wine.
#
# wine_up PREFIX      use (and on first use create, about half a minute) the Wine prefix in
#                     folder PREFIX, with its server kept running until wine_down; the
#                     user's Documents, Desktop, ... are folders inside the prefix
# wine_link_com N TO  make COM<N> of the prefix the serial device TO (a pseudo-terminal)
# wine_down           stop every Windows program of the prefix and its server
# wine_skip_unless FILE...  exit 77 (CTest: skipped) with the reason when the Windows build
#                     is left out or not there
#
# Wine makes its COM links (COM1 to /dev/ttyS0, ...) when its session starts; a link made
# after that stays as it is while the server runs, so the server is kept up meanwhile.

wine_skip_unless() {
    if [ -n "${EOBD_SKIP_WINDOWS:-}" ]; then
        echo "skipped: EOBD_SKIP_WINDOWS is set, the Windows build is left out"
        exit 77
    fi
    for wanted in "$@"; do
        if [ ! -e "$wanted" ]; then
            echo "skipped: no Windows build ($wanted is missing; ./windows makes it)"
            exit 77
        fi
    done
    if ! command -v wine >/dev/null 2>&1; then
        echo "skipped: wine is not installed"
        exit 77
    fi
}

wine_up() {
    export WINEPREFIX="$1" WINEDEBUG=-all
    # No offer to download Mono or Gecko while the prefix is made: nothing here needs them.
    # No menu entries or icons in the real home for the shortcuts that a setup makes.
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    mkdir -p "$WINEPREFIX"
    wineserver -k 2>/dev/null || true
    wineserver -p
    if ! timeout 300 wineboot -i >"$WINEPREFIX/wineboot.log" 2>&1; then
        echo "wineboot failed or took over 5 minutes" >&2
        cat "$WINEPREFIX/wineboot.log" >&2
        return 1
    fi
    # Wine links the user's Documents, Desktop, ... to the real home folder: programs under
    # test get folders of their own in the prefix instead.
    for folder in "$WINEPREFIX"/drive_c/users/*/*; do
        if [ -L "$folder" ]; then
            rm "$folder"
            mkdir "$folder"
        fi
    done
}

wine_link_com() {
    ln -sfn "$2" "$WINEPREFIX/dosdevices/com$1"
}

wine_down() {
    [ -n "${WINEPREFIX:-}" ] || return 0
    timeout 30 wineserver -k 2>/dev/null || true
    timeout 30 wineserver -w 2>/dev/null || true
}
