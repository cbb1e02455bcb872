#!/usr/bin/env bash
# Reads built shared libraries for full RELRO (RELRO and BIND_NOW), a
# non-executable stack, stack protection and fortified libc calls, through
# Debian's hardening-check (which has no stack test: readelf gives that).
# BARE is the probe library built with every one of those turned off: each
# check must fail on it, or the check proves nothing.
# Usage: check_hardening.sh BARE LIBRARY...
set -u
bare=$1
shift
. "$(dirname "$0")/../support/checks.sh"
command -v hardening-check >/dev/null || { echo "FAIL: no hardening-check (Debian package devscripts)"; exit 1; }

# One line per check: "<check> yes|no|none <what the tool said>".
# Control-flow protection (CET) is not among the flags the project sets.
report() {
    local lib=$1 said stack
    # objdump cannot disassemble a foreign architecture; the stack clash
    # test it serves is not one of ours.
    said=$(hardening-check --nocfprotection "$lib" 2> >(grep -v "can't disassemble" >&2))
    verdict() {
        local line
        line=$(grep "^ $2:" <<<"$said" | sed "s/^ $2: //")
        case $line in
            yes*) echo "$1 yes $line" ;;
            "unknown, no protectable libc functions used") echo "$1 none $line" ;;
            *) echo "$1 no ${line:-hardening-check printed no \"$2\" line}" ;;
        esac
    }
    verdict relro "Read-only relocations"
    verdict bindnow "Immediate binding"
    verdict stackprotector "Stack protected"
    verdict fortify "Fortify Source functions"
    stack=$(readelf --wide --program-headers "$lib" | grep GNU_STACK)
    if [ -z "$stack" ]; then
        echo "noexecstack no no GNU_STACK header: the stack defaults to executable"
    elif grep -q 'RWE' <<<"$stack"; then
        echo "noexecstack no GNU_STACK is RWE"
    else
        echo "noexecstack yes GNU_STACK is not executable"
    fi
}

for lib in "$bare" "$@"; do
    [ -f "$lib" ] || fail_now "no library at $lib"
done

# A library that calls no fortifiable libc function has nothing to fortify
# (liborvikjni.so calls only malloc and free): that is not a failure.
for lib in "$@"; do
    while read -r check result text; do
        [ "$result" = no ] && fail "$lib: $check: $text"
    done < <(report "$lib")
done

while read -r check result text; do
    [ "$result" = no ] || fail "$bare is built without $check but the check says: $text"
done < <(report "$bare")

finish "$* hardened; every check fails on $bare"
