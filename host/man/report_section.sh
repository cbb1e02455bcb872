#!/bin/sh
# Writes the man page's section for orvik report from its --help, for
# help2man to include: kept as laid out, with roff's own characters escaped.
# $1: the host's --help program, $2: the file to write.
set -eu
{
    echo '[ORVIK REPORT]'
    echo '.nf'
    # At a terminal's width: the lines are kept as they are (.nf).
    _JAVA_OPTIONS=-Dpicocli.usage.width=78 "$1" report --help 2>/dev/null | sed -e 's/\\/\\e/g' -e 's/-/\\-/g' -e "s/^\\([.']\\)/\\\\\\&\\1/"
    echo '.fi'
} >"$2.part"
mv "$2.part" "$2"
