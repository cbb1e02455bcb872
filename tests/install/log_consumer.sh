#!/usr/bin/env bash
# Native code of someone else's, built against the installed liblog.so once
# with find_package and once with pkg-config, logs one record through it.
# Usage: log_consumer.sh PREFIX LIBDIR
set -euo pipefail
. "$(dirname "$0")/lib.sh"
prefix=$1 libdir=$2 consumer=$(dirname "$0")/consumer
scratch=$work
expected="I/consumer: logged through the installed liblog.so"

cmake -S "$consumer" -B "$scratch/cmake" -DCMAKE_PREFIX_PATH="$prefix" >"$scratch/configure.log" 2>&1 ||
    fail_now "find_package(orvik-log) in $prefix failed: $(cat "$scratch/configure.log")"
cmake --build "$scratch/cmake" >"$scratch/build.log" 2>&1 || fail_now "the find_package consumer did not build: $(cat "$scratch/build.log")"
out=$("$scratch/cmake/consumer" 2>&1) || fail_now "the find_package consumer exited $?: $out"
[ "$out" = "$expected" ] || fail_now "the find_package consumer logged '$out', not '$expected'"

export PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig
flags=$(pkg-config --cflags --libs orvik-log) || fail_now "pkg-config finds no orvik-log in $PKG_CONFIG_PATH"
# shellcheck disable=SC2086 # the flags are meant to split into words
cc -o "$scratch/pc-consumer" "$consumer/consumer.c" $flags || fail_now "cc $flags did not build the consumer"
# It runs as linked: the flags name where liblog.so is, LD_LIBRARY_PATH need not.
out=$(env -u LD_LIBRARY_PATH "$scratch/pc-consumer" 2>&1) ||
    fail_now "the pkg-config consumer exited $?: $out"
[ "$out" = "$expected" ] || fail_now "the pkg-config consumer logged '$out', not '$expected'"
