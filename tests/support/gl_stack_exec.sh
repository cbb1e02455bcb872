#!/bin/sh
# Runs a GL test program where its stack is: a virgl test (ORVIK_VTEST_PID_FILE
# set) in the mount namespace of the fixture's vtest server when that has one
# of its own (vtest_fixture.sh), anything else as it is.
[ -n "${ORVIK_VTEST_PID_FILE:-}" ] || exec "$@"
if ! pid=$(cat "$ORVIK_VTEST_PID_FILE" 2>/dev/null); then
    echo "gl_stack_exec.sh: no vtest server: $ORVIK_VTEST_PID_FILE is missing (virgl tests need the fixture virgl.server.start)" >&2
    exit 1
fi
if ! ns=$(readlink "/proc/$pid/ns/mnt" 2>/dev/null); then
    echo "gl_stack_exec.sh: the vtest server, pid $pid, is not running" >&2
    exit 1
fi
[ "$ns" = "$(readlink /proc/self/ns/mnt)" ] && exec "$@"
exec nsenter --target "$pid" --mount --wd="$PWD" -- "$@"
