#!/bin/bash
# The man page's examples run as written, each block in a folder of its own
# with orvik on the PATH (host.command checks the page itself).
# $1: orvik.1.gz, $2: the orvik to run the examples with.
set -euo pipefail
page=$1
orvik=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

zcat "$page" >"$work/orvik.1"

mkdir "$work/bin"
printf '#!/bin/sh\nexec "%s" "$@"\n' "$orvik" >"$work/bin/orvik"
chmod +x "$work/bin/orvik"
# Each .EX block as the page gives it, its escapes undone.
blocks=0
while IFS= read -r -d '' block; do
    blocks=$((blocks + 1))
    dir="$work/example-$blocks"
    mkdir "$dir"
    printf '%s\n' "$block" >"$dir/example.sh"
    (cd "$dir" && PATH="$work/bin:$PATH" bash -e example.sh >out.txt 2>err.txt) \
        || fail "example $blocks exits $?:$(printf '\n%s' "$block")$(printf '\n--- stderr:\n'; tail -5 "$dir/err.txt")"
done < <(awk '/^\.EX$/ { in_ex = 1; text = ""; next }
              /^\.EE$/ { in_ex = 0; printf "%s%c", text, 0; next }
              in_ex { gsub(/\\-/, "-"); gsub(/\\e/, "\\"); text = text $0 "\n" }' "$work/orvik.1")
[ "$blocks" -gt 0 ] || fail "no example"
echo "man page: $blocks examples run"
