#!/usr/bin/env python3
"""Sums the instructions a callgrind profile spends in one object's own code
(self cost: calls out of it are not counted). Usage: object_instructions.py PROFILE OBJECT"""
import re
import sys

NAMED = re.compile(r"c?ob=\((\d+)\)(?: (.*))?")


def self_cost(path, obj):
    names = {}
    current = None
    after_call = False
    total = 0
    with open(path) as profile:
        for line in profile:
            if line.startswith(("ob=", "cob=")):
                m = NAMED.match(line.strip())
                name = line.split("=", 1)[1].strip()
                if m:
                    if m.group(2):
                        names[m.group(1)] = m.group(2)
                    name = names.get(m.group(1))
                if line.startswith("ob="):
                    current = name
            elif line.startswith("calls="):
                after_call = True  # the next cost line is the callee's, inclusive
            elif line[:1].isdigit() or line[:1] in "+-*":
                if after_call:
                    after_call = False
                elif current and current.endswith("/" + obj):
                    fields = line.split()
                    if len(fields) > 1:
                        total += int(fields[1])
    return total


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    print(self_cost(sys.argv[1], sys.argv[2]))
