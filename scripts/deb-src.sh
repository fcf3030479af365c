#!/bin/sh
# Prints the deb-src entries that let `apt-get source` fetch the source of an installed
# binary package, made from this machine's own apt sources: every `deb` entry (one-line
# in sources.list and *.list, deb822 in *.sources) whose archive and suite hold the
# package becomes a `deb-src` entry with the same URI, suite, component and options
# (Signed-By and the rest), so whatever mirror the machine uses serves the source too.
#   scripts/deb-src.sh list    BINARY   the one-line entries, for a *.list file
#   scripts/deb-src.sh sources BINARY   the deb822 stanzas, for a *.sources file
# Prints nothing for a format when no entry of that format holds the package.
set -eu
FORMAT=$1
BINARY=$2
APT_DIR=${EOBD_APT_SOURCES_DIR:-/etc/apt}

# "URI SUITE COMPONENT" for each archive that has the package, e.g.
# "http://deb.debian.org/debian bookworm main" (apt-cache madison: pkg | version | URI suite/component arch Packages).
HOLDERS=$(apt-cache madison "$BINARY" 2>/dev/null | awk -F' [|] ' '$3 ~ / Packages$/ {
    split($3, f, " "); uri = f[1]; sub(/\/+$/, "", uri)
    slash = index(f[2], "/")
    if (slash == 0) next
    print uri, substr(f[2], 1, slash - 1), substr(f[2], slash + 1)
}' | sort -u)
[ -n "$HOLDERS" ] || exit 0

files=""
case "$FORMAT" in
    list)
        for f in "$APT_DIR/sources.list" "$APT_DIR"/sources.list.d/*.list; do
            [ -f "$f" ] && files="$files $f"
        done
        ;;
    sources)
        for f in "$APT_DIR"/sources.list.d/*.sources; do
            [ -f "$f" ] && files="$files $f"
        done
        ;;
    *)
        echo "usage: $0 list|sources BINARY" >&2
        exit 2
        ;;
esac
[ -n "$files" ] || exit 0

# shellcheck disable=SC2086
printf '%s\n' "$HOLDERS" | awk -v format="$FORMAT" '
function trim(s) { sub(/^[ \t]+/, "", s); sub(/[ \t]+$/, "", s); return s }
function norm(u) { sub(/\/+$/, "", u); return u }
# The components of COMPS (blank-separated) that the archive URI SUITE holds the package in.
function held(uri, suite, comps,    n, c, i, out) {
    n = split(comps, c, /[ \t]+/)
    out = ""
    for (i = 1; i <= n; i++)
        if ((norm(uri) " " suite " " c[i]) in holder) out = out (out == "" ? "" : " ") c[i]
    return out
}
# A deb822 stanza: one stanza per URI and suite that holds the package, all other fields kept.
function flush(    n, u, s, ns, i, j, comps, k) {
    if (seen && types ~ /(^|[ \t])deb([ \t]|$)/ && tolower(enabled) != "no") {
        n = split(uris, u, /[ \t]+/)
        ns = split(suites, s, /[ \t]+/)
        for (i = 1; i <= n; i++) for (j = 1; j <= ns; j++) {
            comps = held(u[i], s[j], components)
            if (comps == "") continue
            if (printed++) print ""
            print "Types: deb-src"
            print "URIs: " u[i]
            print "Suites: " s[j]
            print "Components: " comps
            for (k = 1; k <= nfields; k++) if (keep[k] != "") print keep[k]
        }
    }
    seen = 0; nfields = 0; types = ""; uris = ""; suites = ""; components = ""; enabled = ""
    delete keep
}
FNR == NR { holder[$0] = 1; next }
format == "list" {
    line = $0
    sub(/#.*/, "", line)
    line = trim(line)
    if (line !~ /^deb[ \t]/) next
    rest = trim(substr(line, 4))
    options = ""
    if (substr(rest, 1, 1) == "[") {
        close_at = index(rest, "]")
        if (close_at == 0) next
        options = substr(rest, 1, close_at) " "
        rest = trim(substr(rest, close_at + 1))
    }
    n = split(rest, w, /[ \t]+/)
    if (n < 3) next
    comps = ""
    for (i = 3; i <= n; i++) comps = comps (i > 3 ? " " : "") w[i]
    comps = held(w[1], w[2], comps)
    if (comps != "") print "deb-src " options w[1] " " w[2] " " comps
    next
}
format == "sources" {
    if (FNR == 1) flush()
    if ($0 ~ /^[ \t]*$/) { flush(); next }
    if ($0 ~ /^#/) next
    if ($0 ~ /^[ \t]/) {            # continuation of the field before (a key block, say)
        if (current != "") keep[nfields] = keep[nfields] "\n" $0
        next
    }
    colon = index($0, ":")
    if (colon == 0) next
    seen = 1
    name = tolower(trim(substr($0, 1, colon - 1)))
    value = trim(substr($0, colon + 1))
    current = ""
    if (name == "types") types = value
    else if (name == "uris") uris = value
    else if (name == "suites") suites = value
    else if (name == "components") components = value
    else if (name == "enabled") enabled = value
    else { keep[++nfields] = $0; current = name }
}
END { if (format == "sources") flush() }
' - $files
