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


# Texts that a reader fills from a printer answer come as the printer sent
# them: Windows-1250, except that the 18 Polish letters sit at their Mazovia
# code points. Each such byte and the letter it stands for.
PRINTER_LETTERS = {
    0x86: 0x0105, 0x8D: 0x0107, 0x8F: 0x0104, 0x90: 0x0118, 0x91: 0x0119, 0x92: 0x0142,
    0x95: 0x0106, 0x98: 0x015A, 0x9C: 0x0141, 0x9E: 0x015B, 0xA0: 0x0179, 0xA1: 0x017B,
    0xA2: 0x00F3, 0xA3: 0x00D3, 0xA4: 0x0144, 0xA5: 0x0143, 0xA6: 0x017A, 0xA7: 0x017C,
}


def printer_high_half():
    """Code point of every byte 0x80..0xFF of a text from a printer answer:
    the Polish letter for a Mazovia byte, the Windows-1250 character for any
    other (cp1250_high_half)."""
    return [PRINTER_LETTERS.get(0x80 + i, p) for i, p in enumerate(cp1250_high_half())]
