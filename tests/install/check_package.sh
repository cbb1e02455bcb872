#!/usr/bin/env bash
# The .deb and the .tar.gz as shipped: the files expected and no other in
# each, no build path in them, and the .deb's host verifying a run from the
# root it was extracted into. JAVA, if given, is the JVM to run it with (an
# ARM one under qemu).
# Usage: check_package.sh DEB TGZ EXPECTED_FILES SOURCE_DIR BUILD_DIR [JAVA]
set -euo pipefail
. "$(dirname "$0")/lib.sh"
deb=$1 tgz=$2 expected=$3 source_dir=$4 build_dir=$5 java=${6:-}
root=$work

dpkg-deb -x "$deb" "$root/deb" || fail_now "dpkg-deb -x $deb failed"
check_files "$root/deb/usr" "$expected" "$source_dir" "$build_dir"
# The archive holds one folder with the same tree.
mkdir "$root/tgz"
tar -xzf "$tgz" -C "$root/tgz" || fail_now "tar cannot extract $tgz"
top=("$root/tgz"/*)
[ ${#top[@]} -eq 1 ] && [ -d "${top[0]}" ] || fail_now "$tgz does not hold one top folder"
check_files "${top[0]}" "$expected" "$source_dir" "$build_dir"

if [ -n "$java" ]; then
    mkdir -p "$root/jvm/bin"
    ln -s "$java" "$root/jvm/bin/java"
    export JAVA_HOME=$root/jvm
fi
run_host "$root/deb/usr"
