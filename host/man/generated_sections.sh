#!/bin/sh
# Writes the man page's sections that come from the host's own help, for
# help2man to include: the synopsis, orvik's usage and orvik report's
# beside it, and orvik report's section, its --help as laid out. roff's own
# characters are escaped. $1: the host's --help program, $2: the file to write.
set -eu
escape() { sed -e 's/\\/\\e/g' -e 's/-/\\-/g' -e "s/^\\([.']\\)/\\\\\\&\\1/"; }
help=$1
{
    echo '[SYNOPSIS]'
    for command in "" report; do
        # shellcheck disable=SC2086 # "" runs orvik itself
        _JAVA_OPTIONS=-Dpicocli.usage.width=1000 "$help" $command --help 2>/dev/null | sed -n 's/^Usage: //p' \
            | escape | sed -e 's/^\(orvik\( report\)\{0,1\}\) /.B "\1"\n/'
        echo '.br'
    done
    echo '.B "orvik report"'
    printf '%s\n' '\-\-baseline \fIOLD\fR [\-\-baseline \fIOLD\fR]... \fIREPORT\fR... [\-o \fIFILE\fR]'
    echo '[ORVIK REPORT]'
    echo '.nf'
    # At a terminal's width: the lines are kept as they are (.nf).
    _JAVA_OPTIONS=-Dpicocli.usage.width=78 "$help" report --help 2>/dev/null | escape
    echo '.fi'
} >"$2.part"
mv "$2.part" "$2"
