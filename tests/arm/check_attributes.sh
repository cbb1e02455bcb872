#!/usr/bin/env bash
# Reads the ARM build of liborvikjni.so: its build attributes say ARMv7-A,
# Thumb-2, VFPv3 and the hard-float calling convention, and its code is that.
# Usage: check_attributes.sh LIBRARY READELF OBJDUMP
set -u
lib=$1
readelf=$2
objdump=$3
. "$(dirname "$0")/../support/checks.sh"

[ -f "$lib" ] || fail_now "no library at $lib"

attributes=$("$readelf" -A "$lib")
expect_attribute() {
    grep -Eq "^ *$1: $2\$" <<<"$attributes" && return
    local seen
    seen=$(grep -E "^ *$1:" <<<"$attributes" | sed 's/^ *//')
    fail "expected $1: $2, observed ${seen:-no $1 at all}"
}
expect_attribute Tag_CPU_arch 'v7'
expect_attribute Tag_CPU_arch_profile 'Application'
expect_attribute Tag_THUMB_ISA_use 'Thumb-2'
expect_attribute Tag_FP_arch 'VFPv3(-D16)?'
expect_attribute Tag_ABI_VFP_args 'VFP registers'
"$readelf" -h "$lib" | grep -q 'hard-float ABI' || fail "ELF header flags do not say hard-float ABI"

# A Thumb function's address has bit 0 set; an ARM-state one would be even.
arm_state=$("$readelf" --wide --dyn-syms "$lib" |
    awk '$4 == "FUNC" && $7 != "UND" && $2 ~ /[02468aceACE]$/ {printf "%s ", $8}')
[ -z "$arm_state" ] || fail "exported functions in ARM state, not Thumb: $arm_state"

# Float arithmetic in VFP registers, no calls into the soft-float helpers.
code=$("$objdump" -d --no-show-raw-insn "$lib")
grep -Eq '__aeabi_(f|d)(add|sub|mul|div|cmp)' <<<"$code" && fail "calls soft-float helpers"
frame=$(awk '/<_Z11renderFramev>:/,/^$/' <<<"$code")
grep -Eq $'\tvadd\\.f32\t' <<<"$frame" || fail "renderFrame does not step the grey level with vadd.f32"

finish "$lib is ARMv7-A Thumb-2 VFPv3 hard-float"
