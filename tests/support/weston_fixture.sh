#!/bin/sh
# A headless weston for the Wayland tests, as a CTest fixture:
#   weston_fixture.sh start DIR SOCKET [WESTON-ARG ...]
#   weston_fixture.sh stop DIR
# start makes DIR/runtime (mode 700) the compositor's XDG_RUNTIME_DIR, runs
# weston there in a session of its own with its output in DIR/weston.log
# (CTest waits on every process that holds its pipes), writes its pid to
# DIR/weston.pid and returns once it accepts connections on SOCKET; stop
# ends that pid's process group, weston's clients with it.
set -eu

say() { echo "weston_fixture.sh: $*" >&2; }
usage() { echo "usage: $0 start DIR SOCKET [WESTON-ARG ...] | stop DIR" >&2; exit 2; }

accepts() {
    python3 -c "import socket, sys
s = socket.socket(socket.AF_UNIX)
try:
    s.connect(sys.argv[1])
except OSError:
    sys.exit(1)" "$1"
}

stop() {
    [ -f "$pidfile" ] || return 0
    pid=$(cat "$pidfile")
    # Only the weston this fixture started: a pid file left by an earlier run
    # may name a process that has gone, or a pid now reused.
    if grep -q weston "/proc/$pid/cmdline" 2>/dev/null; then
        kill -TERM -- "-$pid" 2>/dev/null || kill -TERM "$pid" 2>/dev/null || true
        tries=0
        while kill -0 "$pid" 2>/dev/null; do
            tries=$((tries + 1))
            if [ $tries -gt 100 ]; then kill -KILL -- "-$pid" 2>/dev/null || kill -KILL "$pid" 2>/dev/null || true; fi
            sleep 0.05
        done
        say "stopped weston, pid $pid"
    fi
    rm -f "$pidfile"
}

[ $# -ge 2 ] || usage
action=$1
dir=$2
shift 2
pidfile=$dir/weston.pid
runtime=$dir/runtime

case $action in
stop)
    stop
    rm -rf "$runtime"
    exit 0 ;;
start) [ $# -ge 1 ] || usage ;;
*) usage ;;
esac
socket=$1
shift

mkdir -p "$dir"
stop  # one an earlier run left behind
rm -rf "$runtime"
mkdir -m 700 "$runtime"
# The shell writes its pid before it becomes weston, so the pid is weston's.
XDG_RUNTIME_DIR=$runtime setsid sh -c 'echo $$ >"$0.new" && mv "$0.new" "$0" && exec "$@"' \
    "$pidfile" weston --socket="$socket" "$@" </dev/null >"$dir/weston.log" 2>&1 &
started=$!

tries=0
while ! { [ -S "$runtime/$socket" ] && accepts "$runtime/$socket"; }; do
    if ! kill -0 "$started" 2>/dev/null; then
        say "weston ended before it served $runtime/$socket; its output:"
        cat "$dir/weston.log" >&2
        rm -f "$pidfile"
        exit 1
    fi
    tries=$((tries + 1))
    if [ $tries -gt 600 ]; then
        say "weston did not serve $runtime/$socket within 30 s; its output:"
        cat "$dir/weston.log" >&2
        stop
        exit 1
    fi
    sleep 0.05
done
say "weston pid $(cat "$pidfile") serves $runtime/$socket"
