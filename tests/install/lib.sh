# Checks shared by the tests of what is installed and packaged; sourced. Each
# failure stops the test (fail_now).
# $work is a scratch folder, removed at exit.

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

. "$(dirname "$0")/../support/checks.sh"

# check_files PREFIX EXPECTED SOURCE_DIR BUILD_DIR: the files under PREFIX are
# those listed in EXPECTED, and none of them names the source or build folder.
check_files() {
    local prefix=$1 expected=$2 source_dir=$3 build_dir=$4 listed
    listed=$(cd "$prefix" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort)
    diff -u <(LC_ALL=C sort "$expected") <(echo "$listed") >&2 ||
        fail_now "the files under $prefix are not those of $expected (- missing, + not expected)"
    local found
    found=$(grep -rlaF -e "$source_dir" -e "$build_dir" "$prefix" || true)
    [ -z "$found" ] || fail_now "a build path is named in: $found"
    local jar
    for jar in "$prefix"/share/java/*.jar; do
        [ -L "$jar" ] && continue
        ! unzip -p "$jar" | grep -qaF -e "$source_dir" -e "$build_dir" || fail_now "a build path is named in $jar"
    done
}

# run_host PREFIX: the installed orvik verifies a run with nothing of the
# build on any path, and the jar runs with `java -jar`. JAVA_HOME, if set,
# names the JVM.
run_host() {
    local prefix=$1 scratch=$work/run out
    mkdir -p "$scratch"
    local env=(env -i PATH=/usr/bin:/bin HOME="$scratch" ${JAVA_HOME:+JAVA_HOME=$JAVA_HOME}
        ${GALLIUM_DRIVER:+GALLIUM_DRIVER=$GALLIUM_DRIVER} MESA_SHADER_CACHE_DISABLE=true)
    out=$(cd "$scratch" && "${env[@]}" "$prefix/bin/orvik" --verify --quiet --out "$scratch/out" 2>&1) ||
        fail_now "the installed orvik --verify exited $?: $out"
    echo "$out"
    grep -q "verdict: PASS" <<<"$out" || fail_now "no PASS verdict from the installed orvik: $out"
    local java=${JAVA_HOME:+$JAVA_HOME/bin/}java
    out=$(cd "$scratch" && "${env[@]}" "$java" -Djava.library.path="$(dirname "$prefix/lib/"*/jni/liborvikjni.so)" \
        -jar "$prefix/share/java/orvik-host.jar" --frames 2 --quiet --out "$scratch/out" 2>&1) ||
        fail_now "java -jar orvik-host.jar exited $?: $out"
}
