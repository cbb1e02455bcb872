#!/usr/bin/env bash
# Reads the arm64 build of liborvikjni.so: a 64-bit little-endian AArch64
# object, whose frame steps its grey level in the FP registers.
# Usage: check_aarch64.sh LIBRARY READELF OBJDUMP
set -u
lib=$1
readelf=$2
objdump=$3
. "$(dirname "$0")/../support/checks.sh"

[ -f "$lib" ] || fail_now "no library at $lib"

header=$("$readelf" --file-header "$lib")
expect_header() {
    grep -Eq "^ *$1: +$2\$" <<<"$header" && return
    fail "expected $1: $2, observed $(grep -E "^ *$1:" <<<"$header" | sed 's/^ *[^:]*: *//')"
}
expect_header Class ELF64
expect_header Data "2's complement, little endian"
expect_header Machine AArch64

frame=$("$objdump" -d --no-show-raw-insn "$lib" | awk '/<_Z11renderFramev>:/,/^$/')
grep -Eq $'\tfadd\ts[0-9]+, s[0-9]+, s[0-9]+' <<<"$frame" ||
    fail "renderFrame does not step the grey level with fadd on s registers"

finish "$lib is AArch64"
