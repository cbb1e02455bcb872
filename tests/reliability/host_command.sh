#!/usr/bin/env bash
# The host as a command: --version gives the project's version, the bash
# completion built with it completes its options and their words, the man
# page renders without a warning in its sections, and ./orvik with
# ORVIK_BUILD_DIR naming a copied build runs that copy's libraries.
# Usage: host_command.sh TOP_LAUNCHER BUILD_DIR VERSION COMPLETION MAN_PAGE
set -u
top=$1
build=$2
version=$3
completion=$4
man_page=$5
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
. "$(dirname "$0")/../support/checks.sh"

out=$(ORVIK_BUILD_DIR=$build "$top" --version 2>&1)
[ "$out" = "orvik $version" ] || fail "--version printed \"$out\", expected \"orvik $version\""

# As bash calls it for "orvik --si<Tab>", "orvik --gl <Tab>" and so on.
# shellcheck disable=SC1090
. "$completion" || fail_now "$completion does not load in bash"
offers() {
    local line=$1
    read -r -a COMP_WORDS <<<"$line"
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE=$line
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _complete_orvik 2>/dev/null # compopt wants a completion in progress
    shift
    for word in "$@"; do
        [[ " ${COMPREPLY[*]} " == *" $word "* ]] || fail "completing \"$line\" offered: ${COMPREPLY[*]}"
    done
}
offers "orvik --si" --size
offers "orvik --gl " llvmpipe softpipe list available all
offers "orvik --gl a" available all
offers "orvik --lifecycle " standard soak: storm:

# The man page: no warning from groff, the usage whole under SYNOPSIS with
# orvik report's beside it, the help's headings as sections and the
# sections a user looks for. Its examples are run by man.page.
warnings=$(zcat "$man_page" | groff -man -Tutf8 -ww -z 2>&1)
[ -z "$warnings" ] || fail "groff warns about the man page: $warnings"
sections=$(zcat "$man_page" | sed -n 's/^\.SH "*\([^"]*\)"*$/\1/p' | tr '\n' '|')
[ "$sections" = "NAME|SYNOPSIS|DESCRIPTION|COMMANDS|EXIT STATUS|ENVIRONMENT|ORVIK REPORT|FILES|EXAMPLES|SEE ALSO|" ] \
    || fail "man page sections: $sections"
synopsis=$(zcat "$man_page" | groff -man -Tascii -rLL=400n 2>/dev/null | col -b | sed -n '/^SYNOPSIS/,/^DESCRIPTION/p')
for option in --no-verify --gl=NAME --size=WxH '[COMMAND]' 'orvik report [-h]' 'orvik report --baseline OLD'; do
    grep -qF -- "$option" <<<"$synopsis" || fail "SYNOPSIS lacks $option: $synopsis"
done
zcat "$man_page" | grep -q ORVIK_BUILD_DIR && fail "the man page names the source tree's ORVIK_BUILD_DIR"

# The dynamic loader names every library it loads: each of ours from the copy.
copy=$scratch/copied-build
mkdir "$copy"
cp -r "$build/bin" "$build/lib" "$build/java" "$copy/"
ORVIK_BUILD_DIR=$copy LD_DEBUG=files GALLIUM_DRIVER=llvmpipe "$top" --frames 1 --quiet \
    >"$scratch/out.txt" 2>"$scratch/err.txt" || fail "the copied build's host failed: $(tail -3 "$scratch/err.txt")"
loaded=$(grep -o 'file=[^ ]*liborvik[a-z]*\.so' "$scratch/err.txt" | sort -u)
grep -q "file=$copy/lib/liborvikjni.so" <<<"$loaded" || fail "liborvikjni.so was not loaded from the copy: $loaded"
grep -v "file=$copy/" <<<"$loaded" | grep -q . && fail "libraries loaded from outside the copy: $loaded"

finish "--version, completion, the man page and a copied build"
