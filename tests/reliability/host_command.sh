#!/usr/bin/env bash
# The host as a command: --version gives the project's version, the bash
# completion built with it completes its options, and ./orvik with
# ORVIK_BUILD_DIR naming a copied build runs that copy's libraries.
# Usage: host_command.sh TOP_LAUNCHER BUILD_DIR VERSION COMPLETION
set -u
top=$1
build=$2
version=$3
completion=$4
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
. "$(dirname "$0")/../support/checks.sh"

out=$(ORVIK_BUILD_DIR=$build "$top" --version 2>&1)
[ "$out" = "orvik $version" ] || fail "--version printed \"$out\", expected \"orvik $version\""

# As bash calls it for "orvik --si<Tab>".
# shellcheck disable=SC1090
. "$completion" || fail_now "$completion does not load in bash"
COMP_WORDS=(orvik --si)
COMP_CWORD=1
COMP_LINE="orvik --si"
COMP_POINT=${#COMP_LINE}
COMPREPLY=()
_complete_orvik
[[ " ${COMPREPLY[*]} " == *" --size "* ]] || fail "completing --si offered: ${COMPREPLY[*]}"

# The dynamic loader names every library it loads: each of ours from the copy.
copy=$scratch/copied-build
mkdir "$copy"
cp -r "$build/bin" "$build/lib" "$build/java" "$copy/"
ORVIK_BUILD_DIR=$copy LD_DEBUG=files GALLIUM_DRIVER=llvmpipe "$top" --frames 1 --quiet \
    >"$scratch/out.txt" 2>"$scratch/err.txt" || fail "the copied build's host failed: $(tail -3 "$scratch/err.txt")"
loaded=$(grep -o 'file=[^ ]*liborvik[a-z]*\.so' "$scratch/err.txt" | sort -u)
grep -q "file=$copy/lib/liborvikjni.so" <<<"$loaded" || fail "liborvikjni.so was not loaded from the copy: $loaded"
grep -v "file=$copy/" <<<"$loaded" | grep -q . && fail "libraries loaded from outside the copy: $loaded"

finish "--version, completion and a copied build"
