#!/usr/bin/env python3
"""Where the line can drop in an exchange the communication log recorded.

    answer_offsets.py [--starts] LOG_FILE

Reads the answers ("PC <- " lines) of a log and prints the answer byte
counts at which the virtual printer's drop-after fault cuts the exchange at
a point that matters: before each answer, after its first byte and before
its last (a frame cut in the middle, and one that lacks only its end). One
number a line, in order, each once; the last is the count of all answer
bytes (nothing is cut). With --starts, where each answer starts only."""
import re
import sys

# The log's names for control bytes, and <XX> for the others.
NAMED = re.compile(rb"<(?:ESC|CR|LF|DLE|ENQ)>|<[0-9A-F]{2}>")
ANSWER = re.compile(rb"^\[[^\]]*\]PC <- (.*?)\r?$")


def answer_lengths(path):
    with open(path, "rb") as log:
        for line in log:
            found = ANSWER.match(line)
            if found:
                yield len(NAMED.sub(b".", found.group(1)))


def main():
    starts_only = sys.argv[1] == "--starts"
    offsets = []
    at = 0
    for length in answer_lengths(sys.argv[-1]):
        points = [at, at + 1, at + length - 1] if length > 2 and not starts_only else [at]
        offsets += [point for point in points if point not in offsets]
        at += length
    offsets.append(at)
    print("\n".join(str(offset) for offset in offsets))


if __name__ == "__main__":
    main()
