#!/bin/sh
# The vtest server that virgl's tests share, as a CTest fixture:
#   vtest_fixture.sh start DIR [NAME=VALUE ...] -- SERVER [ARG ...]
#   vtest_fixture.sh stop DIR
# start runs SERVER with the NAME=VALUE environment in a session of its own,
# writes its pid to DIR/server.pid and returns once it accepts connections
# on /tmp/.virgl_test; stop ends that pid's process group and removes the
# socket.
#
# Mesa's virgl client has that socket path built in (no variable or option
# moves it), and the path is one for the whole machine. As root the server
# gets a mount namespace of its own with a private /tmp (private_tmp.sh,
# which keeps the build and the checkout in sight when they are under /tmp),
# so that fixtures of other builds and other users of virgl never meet it;
# the tests join it (gl_stack_exec.sh). Otherwise the server takes the
# machine's /tmp, and start refuses when a server it did not start already
# serves the socket there.
set -eu
socket=/tmp/.virgl_test
here=$(readlink -f "$0")
here=${here%/*}

say() { echo "vtest_fixture.sh: $*" >&2; }

# Whether a server accepts connections on the socket, seen from the mount
# namespace of process $1 (its own when empty).
served() {
    probe="import socket, sys
s = socket.socket(socket.AF_UNIX)
try:
    s.connect(sys.argv[1])
except OSError:
    sys.exit(1)"
    if [ -n "${1:-}" ]; then
        nsenter --target "$1" --mount -- python3 -c "$probe" "$socket" 2>/dev/null
    else
        python3 -c "$probe" "$socket"
    fi
}

private_tmp_works() {
    "$here/private_tmp.sh" -- true 2>/dev/null
}

stop() {
    [ -f "$pidfile" ] || return 0
    pid=$(cat "$pidfile")
    # Only the server this fixture started: a pid file left by an earlier run
    # may name a process that has gone, or a pid now reused.
    if grep -q virgl_test_server "/proc/$pid/cmdline" 2>/dev/null; then
        shared=0
        [ "$(readlink "/proc/$pid/ns/mnt")" = "$(readlink /proc/self/ns/mnt)" ] && shared=1
        kill -TERM -- "-$pid" 2>/dev/null || kill -TERM "$pid" 2>/dev/null || true
        tries=0
        while kill -0 "$pid" 2>/dev/null; do
            tries=$((tries + 1))
            if [ $tries -gt 100 ]; then kill -KILL -- "-$pid" 2>/dev/null || kill -KILL "$pid" 2>/dev/null || true; fi
            sleep 0.05
        done
        # Its private /tmp went with its namespace; a socket in the machine's stays.
        if [ $shared -eq 1 ]; then rm -f "$socket"; fi
        say "stopped the vtest server, pid $pid"
    fi
    rm -f "$pidfile"
}

[ $# -ge 2 ] || { echo "usage: $0 start DIR [NAME=VALUE ...] -- SERVER [ARG ...] | stop DIR" >&2; exit 2; }
action=$1
dir=$2
shift 2
pidfile=$dir/server.pid
log=$dir/server.log

case $action in
stop)
    stop
    exit 0 ;;
start) ;;
*) echo "usage: $0 start DIR [NAME=VALUE ...] -- SERVER [ARG ...] | stop DIR" >&2; exit 2 ;;
esac

mkdir -p "$dir"
stop  # one an earlier run left behind
env=
while [ $# -gt 0 ] && [ "$1" != -- ]; do env="$env $1"; shift; done
[ $# -gt 1 ] || { say "no server command after --"; exit 2; }
shift

# The server writes its own pid before it becomes the server, so the pid is
# the server's whatever setsid and unshare do.
# shellcheck disable=SC2086 # $env is NAME=VALUE words
if private_tmp_works; then
    setsid "$here/private_tmp.sh" "$dir" "$here" -- sh -c 'echo $$ >"$0.new" && mv "$0.new" "$0" && exec env "$@"' \
        "$pidfile" $env "$@" </dev/null >"$log" 2>&1 &
    where="a private /tmp"
    private=1
else
    if [ -S "$socket" ] && served; then
        say "refusing to start: a vtest server this fixture did not start serves $socket (another user of virgl on this machine); as root the fixture uses a private /tmp"
        exit 1
    fi
    # Nobody serves it: left by a server that was killed.
    if ! rm -f "$socket" 2>/dev/null; then
        say "refusing to start: $socket is left by $(stat -c %U "$socket") and cannot be removed"
        exit 1
    fi
    setsid sh -c 'echo $$ >"$0.new" && mv "$0.new" "$0" && exec env "$@"' \
        "$pidfile" $env "$@" </dev/null >"$log" 2>&1 &
    where="the machine's /tmp"
    private=0
fi
started=$!

# Ready when it accepts a connection (the socket exists a moment before it
# listens); given up after 30 s or when the server dies.
tries=0
while :; do
    if [ -f "$pidfile" ]; then
        pid=$(cat "$pidfile")
        inside=
        if [ $private -eq 1 ]; then inside=$pid; fi
        if served "$inside"; then
            say "vtest server pid $pid serves $socket in $where"
            exit 0
        fi
    fi
    if ! kill -0 "$started" 2>/dev/null; then
        say "the vtest server ended before it served $socket; its output:"
        cat "$log" >&2
        rm -f "$pidfile"
        exit 1
    fi
    tries=$((tries + 1))
    if [ $tries -gt 600 ]; then
        say "the vtest server did not serve $socket within 30 s; its output:"
        cat "$log" >&2
        stop
        exit 1
    fi
    sleep 0.05
done
