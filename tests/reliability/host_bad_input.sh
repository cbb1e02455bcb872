#!/usr/bin/env bash
# The host given bad input, run as a user would run it: each bad option value
# gives one line that names it and exit 2, a size past the GL's limits one
# line that names the limit and exit 2, a missing library or a failing EGL one
# line that names the cause and exit 3, and none of them leaves a file behind
# or crashes the JVM. Each case runs in an empty folder that must stay empty.
# Usage: host_bad_input.sh LAUNCHER LIBRARY_DIR
set -u
launcher=$1
libdir=$2
. "$(dirname "$0")/../support/checks.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# expect STATUS WORD [ENV=VALUE...] -- ARGS...: exit STATUS, nothing on
# stdout, one line on stderr that contains WORD, no JVM crash report and no
# file left in the folder.
expect() {
    local status=$1 word=$2 envs=() run rc err
    shift 2
    while [ "$1" != -- ]; do envs+=("$1"); shift; done
    shift
    run=$(mktemp -d "$scratch/run.XXXX")
    (cd "$run" && env "${envs[@]}" "$launcher" "$@" >out.txt 2>err.txt)
    rc=$?
    err=$(cat "$run/err.txt")
    local what="orvik $*"
    [ ${#envs[@]} -eq 0 ] || what="${envs[*]} $what"
    [ "$rc" -eq "$status" ] || fail "$what: exit $rc, expected $status; stderr: ${err:0:300}"
    [ -s "$run/out.txt" ] && fail "$what: printed on stdout: $(head -c 200 "$run/out.txt")"
    [ "$(wc -l <"$run/err.txt")" -eq 1 ] || fail "$what: expected one line on stderr, observed: ${err:0:300}"
    grep -qF -- "$word" <<<"$err" || fail "$what: the message does not name \"$word\": $err"
    rm "$run/out.txt" "$run/err.txt"
    local crash
    for crash in "$run"/hs_err_pid*.log; do
        [ -e "$crash" ] || continue
        fail "$what: the JVM crashed, $(basename "$crash"): $(grep -m1 -A1 'Problematic frame' "$crash" | tail -1)"
        rm "$crash"
    done
    local left
    left=$(cd "$run" && find . -mindepth 1 | head -5 | tr '\n' ' ')
    [ -z "$left" ] || fail "$what: left files behind: $left"
}

# Bad option values: usage errors before anything is set up.
expect 2 "'0x0'" -- --size 0x0
expect 2 "'-1x5'" -- --size -1x5
expect 2 "'abc'" -- --size abc
expect 2 "-1" -- --frames -1
expect 2 "'abc'" -- --frames abc
expect 2 "0" -- --png-every 0
expect 2 "'x'" -- --png x
expect 2 "'--bogus'" -- --bogus
# A lifecycle script that cannot be played names the event, before any GL or file.
expect 2 "event 2 (60:resume)" -- --lifecycle 50:rotate,60:resume --report r.jsonl --png 1 --html r.html
expect 2 "event 1 (150:pause)" -- --lifecycle 150:pause --frames 200 --report r.jsonl --png 1
# An --out or --report that cannot be written: /proc refuses even root.
expect 2 "/proc/orvik-out" -- --out /proc/orvik-out --png 1 --frames 1
expect 2 "/proc/orvik/report.jsonl" -- --report /proc/orvik/report.jsonl --frames 1
# A path longer than the system takes: the folders made on the way are taken away again.
long_out=$(printf 'd%.0s' {1..200}); long_out=$(printf "$long_out/%.0s" {1..21}); long_out=${long_out%/}
expect 2 "File name too long" -- --out "$long_out" --png 1 --frames 1 --quiet
# Every output is checked before any is made: no folder for PNGs is left.
expect 2 "/proc/orvik/report.jsonl" -- --report /proc/orvik/report.jsonl --png 1 --frames 1
# --verify writes a rejected frame's images into --out, so it is checked up front.
expect 2 "--out /proc/orvik-out" -- --out /proc/orvik-out --verify --frames 1 --quiet
# A page that cannot be written is an output failure (4), found before the run as after it.
expect 4 "--html /proc/orvik/run.html" -- --html /proc/orvik/run.html --png 1 --frames 1
expect 4 "--junit /proc/orvik/run.xml" -- --junit /proc/orvik/run.xml --frames 1
# orvik report given a file another program wrote, or none at all.
expect 2 "/etc/os-release is not an orvik report" -- report /etc/os-release -o page.html --junit run.xml
expect 2 "no-such.jsonl: no such file" -- report no-such.jsonl -o page.html

# Sizes past EGL_MAX_PBUFFER_* or GL_MAX_VIEWPORT_DIMS, refused once the
# context is made, before init and before any output is made. Mesa makes such
# a pbuffer all the same: at 40000x40000 the JVM crashed in glReadPixels, at
# 20000x100 the viewport was clamped and --verify failed.
expect 2 "_MAX_" -- --size 40000x40000 --verify --frames 1
expect 2 "_MAX_" -- --size 20000x100 --verify --png 1 --report report.jsonl --frames 1
# --html without --report: the run's report for the page is not left behind either.
expect 2 "_MAX_" -- --size 20000x100 --html page.html --junit run.xml --frames 1

# A library missing from the folder the JVM loads from, named with
# ORVIK_JAVA_OPTIONS, which the launcher honours.
for missing in liborvikjni.so liblog.so; do
    lib="$scratch/lib-without-$missing"
    mkdir "$lib"
    for f in "$libdir"/*.so; do [ "$(basename "$f")" = "$missing" ] || cp "$f" "$lib/"; done
    expect 3 "$missing" ORVIK_JAVA_OPTIONS=-Djava.library.path="$lib" -- --frames 1 --quiet
done

# EGL failing: glvnd finds no vendor library, so no display can be had.
expect 3 "EGL_" __EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent/orvik.json -- --frames 1 --quiet

finish "every bad input gave one line naming it, the right exit status and no files"
