# What the shell tests share, sourced by each: fail says what broke and
# counts it, fail_now also stops (what follows needs that check to hold),
# finish exits 1 after any failure and otherwise prints "ok: " and its words.
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
fail_now() {
    fail "$@"
    exit 1
}
finish() {
    [ "$failures" -eq 0 ] && echo "ok: $*"
    exit $((failures > 0))
}
