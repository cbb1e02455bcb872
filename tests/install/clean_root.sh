#!/usr/bin/env bash
# The .deb on a machine that has never seen the project: a minimal root of
# this machine's Debian release (debootstrap minbase) from the archive apt
# uses here, the package installed into it with apt-get, as a user would,
# beside man-db, bash-completion and a C compiler; then orvik --verify,
# orvik --gl list, man orvik, the completion of its options, a program built
# with pkg-config's flags for liblog.so, and the class-data archive orvik
# starts from: made at install, made again when the JVM is, gone on purge.
# debootstrap's root is kept in CACHE and copied for each run, and the
# packages apt fetches are kept beside it. Skipped (exit 77), saying why,
# when not root or when the archive cannot be reached.
# Usage: clean_root.sh DEB CACHE DEBOOTSTRAP CDS_ARCHIVE
set -euo pipefail
. "$(dirname "$0")/lib.sh"
deb=$1 cache=$2 debootstrap=$3 archive=$4

skip() {
    echo "clean_root.sh: skipped: $*" >&2
    exit 77
}
[ "$(id -u)" -eq 0 ] || skip "debootstrap and chroot need root"
suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
[ -n "$suite" ] || skip "/etc/os-release names no release"

# The archive of the release itself (not -updates or -security), as apt's
# sources give it here: deb822 .sources paragraphs or one-line .list entries.
mirror=$(
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] && awk -v suite="$suite" '{ sub(/\[[^]]*\]/, "") } $1 == "deb" && $3 == suite { print $2; exit }' "$f"
    done
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] && awk -v suite="$suite" '
            function flush() { if (types ~ /(^| )deb( |$)/ && (" " suites " ") ~ (" " suite " ") && enabled != "no") { split(uris, u, " "); print u[1]; found = 1 }
                               types = uris = suites = enabled = "" }
            /^[ \t]*$/ { flush(); if (found) exit; next }
            /^Types:/ { sub(/^Types:[ \t]*/, ""); types = $0 }
            /^URIs:/ { sub(/^URIs:[ \t]*/, ""); uris = $0 }
            /^Suites:/ { sub(/^Suites:[ \t]*/, ""); suites = $0 }
            /^Enabled:/ { sub(/^Enabled:[ \t]*/, ""); enabled = tolower($0) }
            END { if (!found) flush() }' "$f"
    done | head -n 1
)
[ -n "$mirror" ] || skip "apt's sources name no archive of $suite"
mirror=${mirror%/}
wget -q -T 20 -t 2 -O /dev/null "$mirror/dists/$suite/Release" || skip "the archive $mirror cannot be reached"

# debootstrap's root, made once for this archive and release.
base=$cache/base
mkdir -p "$cache/archives/partial"
if [ "$(cat "$cache/base.made" 2>/dev/null)" != "$mirror $suite" ]; then
    rm -rf "$base" "$cache/base.new" "$cache/base.made"
    start=$(date +%s)
    "$debootstrap" --variant=minbase "$suite" "$cache/base.new" "$mirror" >"$work/debootstrap.log" 2>&1 ||
        fail_now "debootstrap --variant=minbase $suite from $mirror failed: $(tail -n 5 "$work/debootstrap.log")"
    mv "$cache/base.new" "$base"
    echo "$mirror $suite" >"$cache/base.made"
    echo "clean_root.sh: debootstrap made the root in $(($(date +%s) - start)) s" >&2
fi

root=$cache/run
trap 'rm -rf "$work" "$root"' EXIT
rm -rf "$root"
cp -a "$base" "$root"
# apt there reads what apt reads here; the name server too.
rm -f "$root/etc/apt/sources.list" "$root"/etc/apt/sources.list.d/*
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && cp "$f" "$root$f"
done
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
cp "$deb" "$root/tmp/"
cp "$(dirname "$0")/consumer/consumer.c" "$root/tmp/"

cat >"$root/tmp/check.sh" <<'EOF'
set -u
fail() { echo "clean_root.sh: in the clean root: $*" >&2; exit 1; }
export DEBIAN_FRONTEND=noninteractive PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LC_ALL=C.UTF-8
cd /root
apt-get -o DPkg::Lock::Timeout=600 update -q >/tmp/apt.log 2>&1 || fail "apt-get update failed: $(tail -n 3 /tmp/apt.log)"
apt-get -o DPkg::Lock::Timeout=600 install -y -q "/tmp/$1" man-db bash-completion gcc libc6-dev pkgconf >>/tmp/apt.log 2>&1 ||
    fail "apt-get install /tmp/$1 failed: $(tail -n 5 /tmp/apt.log)"
out=$(orvik --verify --quiet 2>&1) || fail "orvik --verify exited $?: $out"
grep -q "verdict: PASS" <<<"$out" || fail "orvik --verify gave no PASS: $out"
out=$(orvik --gl list 2>&1) || fail "orvik --gl list exited $?: $out"
grep -Eq "^llvmpipe +available" <<<"$out" || fail "orvik --gl list does not offer llvmpipe: $out"
out=$(MANPAGER=cat MANWIDTH=80 man orvik 2>&1) || fail "man orvik exited $?: $out"
for section in NAME SYNOPSIS DESCRIPTION; do
    grep -q "^$section" <<<"$out" || fail "man orvik has no $section: $out"
done
# As an interactive bash finds it: bash-completion's loader, by the command's
# name (it returns 124, "completion loaded, try again").
out=$(bash -c '. /usr/share/bash-completion/bash_completion && { _completion_loader orvik; true; } &&
    f=$(complete -p orvik | sed -n "s/.*-F \([^ ]*\).*/\1/p") && [ -n "$f" ] &&
    COMP_WORDS=(orvik --ver) COMP_CWORD=1 COMP_LINE="orvik --ver" COMP_POINT=11 && "$f" orvik --ver orvik &&
    printf "%s\n" "${COMPREPLY[@]}"' 2>&1) || fail "bash completion of orvik does not load: $out"
grep -qx -- "--verify" <<<"$out" || fail "bash completion of \"orvik --ver\" does not offer --verify: $out"
dir=$(pkg-config --variable=completionsdir bash-completion) || fail "pkg-config names no completionsdir of bash-completion"
[ -f "$dir/orvik" ] || fail "no orvik completion in $dir, where bash-completion loads it on demand"

# Someone else's program, built with the flags pkg-config gives, runs as linked.
flags=$(pkg-config --cflags --libs orvik-log) || fail "pkg-config finds no orvik-log"
# shellcheck disable=SC2086 # the flags are meant to split into words
out=$(cc -o /tmp/consumer /tmp/consumer.c $flags 2>&1) || fail "cc $flags did not build the consumer: $out"
out=$(/tmp/consumer 2>&1) || fail "the consumer built with $flags exited $?: $out"
[ "$out" = "I/consumer: logged through the installed liblog.so" ] || fail "the consumer logged: $out"

# orvik's classes come from the archive postinst made: the JVM says where it
# loaded each class from. (-Xshare:on cannot tell: the launcher's check of
# ORVIK_JAVA_OPTIONS starts a JVM with no class path, which no archive of
# the jars matches.)
archive=$2
uses_archive() {
    rm -f /tmp/classes.log
    out=$(ORVIK_JAVA_OPTIONS="-Xlog:class+load=info:file=/tmp/classes.log" orvik --frames 1 --quiet 2>&1) ||
        fail "orvik $1 exited $?: $out"
    grep -q "com.quendar.orvik.host.cli.Main source: shared objects file" /tmp/classes.log ||
        fail "orvik $1 does not load its classes from $archive: $(grep "cli.Main " /tmp/classes.log)"
}
[ -s "$archive" ] || fail "no class-data archive $archive after the install"
uses_archive "as installed"
# A JVM upgraded or reinstalled: the archive is made for it again.
rm "$archive"
apt-get -o DPkg::Lock::Timeout=600 install -y -q --reinstall openjdk-17-jre-headless >>/tmp/apt.log 2>&1 ||
    fail "apt-get install --reinstall openjdk-17-jre-headless failed: $(tail -n 5 /tmp/apt.log)"
[ -s "$archive" ] || fail "the JVM's reinstall did not make the class-data archive $archive again"
uses_archive "after the JVM's reinstall"
apt-get -o DPkg::Lock::Timeout=600 purge -y -q orvik >>/tmp/apt.log 2>&1 || fail "apt-get purge orvik failed: $(tail -n 5 /tmp/apt.log)"
[ ! -e "$archive" ] && [ ! -e "${archive%/*}" ] || fail "the purge left $(ls -d "$archive" "${archive%/*}" 2>&1)"
EOF

start=$(date +%s)
# Its own mount namespace: /proc, /dev and /sys in the root go with it.
unshare --mount --fork bash -c '
    mount -t proc proc "$1/proc" && mount --rbind /dev "$1/dev" && mount --rbind /sys "$1/sys" &&
        mount --bind "$2" "$1/var/cache/apt/archives" && exec chroot "$1" /bin/bash /tmp/check.sh "$3" "$4"' \
    _ "$root" "$cache/archives" "$(basename "$deb")" "$archive" || fail_now "the package does not work on a clean $suite root"
echo "clean_root.sh: installed and checked in $(($(date +%s) - start)) s" >&2
