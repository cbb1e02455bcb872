#!/usr/bin/env bash
# Reads a built liborvikjni.so: its exports, SONAME, needed libraries and
# hardening. Usage: check_library.sh LIBRARY [READELF]
set -u
lib=$1
readelf=${2:-readelf}
. "$(dirname "$0")/../support/checks.sh"

[ -f "$lib" ] || fail_now "no library at $lib"

symbols=$("$readelf" --wide --dyn-syms "$lib")
exports=$(awk '$1 ~ /^[0-9]+:$/ && $7 != "UND" && $5 != "LOCAL" && $8 != "" {print $8}' <<<"$symbols" |
    sed 's/@.*//' | sort)
expected=$(printf '%s\n' Java_com_quendar_orvik_OrvikLib_init Java_com_quendar_orvik_OrvikLib_step \
    _Z10loadShaderjPKc _Z11renderFramev _Z13createProgramPKcS0_ _Z13setupGraphicsii \
    gProgram gvPositionHandle | sort)
[ "$exports" = "$expected" ] ||
    fail "exported symbols differ (< expected, > built):"$'\n'"$(diff <(echo "$expected") <(echo "$exports"))"
grep -q 'JNI_OnLoad' <<<"$symbols" && fail "defines JNI_OnLoad"
grep -Eq '__cxa_throw|__gxx_personality' <<<"$symbols" && fail "uses C++ exceptions"

dynamic=$("$readelf" --wide --dynamic "$lib")
grep -q 'Library soname: \[liborvikjni.so\]' <<<"$dynamic" || fail "SONAME is not liborvikjni.so"
needed=$(sed -n 's/.*Shared library: \[\(.*\)\]/\1/p' <<<"$dynamic" | sort | tr '\n' ' ')
expected_needed="libEGL.so.1 libGLESv2.so.2 libc.so.6 liblog.so "
# On ARM the stack protector's canary, __stack_chk_guard, lives in the loader.
case $("$readelf" --file-header "$lib" | sed -n 's/^ *Machine: *//p') in
    ARM) loader=ld-linux-armhf.so.3 ;;
    AArch64) loader=ld-linux-aarch64.so.1 ;;
    *) loader= ;;
esac
if [ -n "$loader" ]; then
    expected_needed="$loader $expected_needed"
    grep -q '__stack_chk_guard' <<<"$symbols" || fail "ARM build does not import __stack_chk_guard"
fi
[ "$needed" = "$expected_needed" ] || fail "needs [$needed] instead of [$expected_needed]"

# Hardening: full RELRO, BIND_NOW, a non-executable stack, stack protection.
grep -Eq '\(BIND_NOW\)|\(FLAGS_1\).*NOW' <<<"$dynamic" || fail "not linked with BIND_NOW"
headers=$("$readelf" --wide --program-headers "$lib")
grep -q GNU_RELRO <<<"$headers" || fail "no RELRO segment"
stack=$(grep GNU_STACK <<<"$headers")
[ -n "$stack" ] || fail "no GNU_STACK header: the stack defaults to executable"
grep -q 'RWE' <<<"$stack" && fail "stack is executable"
grep -q '__stack_chk_fail' <<<"$symbols" || fail "no stack protector calls"

finish "$lib"
