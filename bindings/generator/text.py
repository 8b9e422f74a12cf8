"""Small helpers the emitters share."""

import textwrap


class Lines:
    def __init__(self):
        self.lines = []

    def add(self, line=""):
        self.lines.append(line)

    def text(self):
        return "\n".join(self.lines).rstrip("\n") + "\n"


def wrapped(comment, width):
    """A comment's lines, each paragraph line wrapped at width."""
    out = []
    for line in comment:
        out.extend(textwrap.wrap(line, width, break_long_words=False, break_on_hyphens=False) or [""])
    return out


def cp1250_high_half():
    """Code point of every Windows-1250 byte 0x80..0xFF, from Python's codec.
    The five bytes the code page leaves undefined keep their own value (as
    Windows decodes them), so every byte decodes and encodes back."""
    points = []
    for b in range(0x80, 0x100):
        try:
            points.append(ord(bytes([b]).decode("cp1250")))
        except UnicodeDecodeError:
            points.append(b)
    return points
