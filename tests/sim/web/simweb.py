"""What the web view's tests share: the virtual printer as a separate
process with its printer, control and web ports, plain HTTP requests to its
API, its control channel, the small till that drives it through the real
library (web_pos), and one-bit bitmap files to upload as logos.

Every wait is for a condition, bounded by a generous time-out; nothing
sleeps a fixed time to let something happen."""

import json
import os
import re
import socket
import struct
import subprocess
import time
import urllib.error
import urllib.request

WAIT_SECONDS = 20


def wait_for(condition, what, seconds=WAIT_SECONDS, pause=0.02):
    """Calls condition() until it returns something true, which it returns;
    fails with `what` when the time runs out."""
    deadline = time.monotonic() + seconds
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for {what}")
        time.sleep(pause)


class Sim:
    """tavo-sim with --tcp 0 --control 0 --http 0, stopped by stop()."""

    def __init__(self, sim_exe, extra=()):
        self.process = subprocess.Popen(
            [sim_exe, "--tcp", "0", "--control", "0", "--http", "0", *extra],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.lines = [self.process.stdout.readline().strip() for _ in range(3)]
        self.port = self._port("listening on")
        self.control_port = self._port("control on")
        self.http_port = self._port("http on")
        self.base = f"http://127.0.0.1:{self.http_port}"

    def _port(self, prefix):
        for line in self.lines:
            match = re.fullmatch(re.escape(prefix) + r" 127\.0\.0\.1:(\d+)", line)
            if match:
                return int(match.group(1))
        raise AssertionError(f"no '{prefix}' line in {self.lines}: {self.process.stderr.read()}")

    def stop(self):
        """Ends the program as Ctrl-C does and returns its exit status and
        what it wrote on standard error (sanitizer reports among it)."""
        self.process.terminate()
        try:
            _, errors = self.process.communicate(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            _, errors = self.process.communicate()
            return -1, errors + "\n(did not stop within 30 s)"
        return self.process.returncode, errors

    # --- HTTP -------------------------------------------------------------

    def request(self, method, path, body=None, headers=None, raw=None):
        """(status, headers, body bytes) of one request to the web port."""
        data = raw if raw is not None else (None if body is None else json.dumps(body).encode())
        sent = dict(headers or {})
        if body is not None and "Content-Type" not in sent:
            sent["Content-Type"] = "application/json"
        request = urllib.request.Request(self.base + path, data=data, method=method, headers=sent)
        try:
            with urllib.request.urlopen(request, timeout=WAIT_SECONDS) as response:
                return response.status, dict(response.headers), response.read()
        except urllib.error.HTTPError as error:
            return error.code, dict(error.headers), error.read()

    def get(self, path):
        status, _, body = self.request("GET", path)
        if status != 200:
            raise AssertionError(f"GET {path}: {status} {body!r}")
        return json.loads(body)

    def post(self, path, body, headers=None):
        status, _, answer = self.request("POST", path, body, headers)
        return status, json.loads(answer)

    # --- The control channel ----------------------------------------------

    def control(self, command):
        with socket.create_connection(("127.0.0.1", self.control_port), timeout=WAIT_SECONDS) as s:
            s.sendall(command.encode() + b"\n")
            reply = b""
            while not reply.endswith(b"\n"):
                piece = s.recv(65536)
                if not piece:
                    break
                reply += piece
        return reply.decode("utf-8", "replace").rstrip("\n")

    # --- Raw printer bytes ------------------------------------------------

    def send_printer(self, data, answer_bytes=0):
        """Sends bytes to the printer port; reads that many answer bytes."""
        with socket.create_connection(("127.0.0.1", self.port), timeout=WAIT_SECONDS) as s:
            s.sendall(data)
            answer = b""
            while len(answer) < answer_bytes:
                piece = s.recv(65536)
                if not piece:
                    break
                answer += piece
        return answer


def frame(content, checksum=True):
    """ESC P content [checksum] ESC \\, as the library sends commands."""
    data = content if isinstance(content, bytes) else content.encode("cp1250")
    if checksum:
        value = 0xFF
        for byte in data:
            value ^= byte
        data += b"%02x" % value
    return b"\x1bP" + data + b"\x1b\\"


class Till:
    """web_pos: the real library driving the printer, one command a run."""

    def __init__(self, pos_exe, sim):
        self.pos_exe = pos_exe
        self.sim = sim

    def run(self, *words):
        done = subprocess.run([self.pos_exe, str(self.sim.port), *map(str, words)],
                              capture_output=True, text=True, timeout=120)
        if done.returncode != 0:
            raise AssertionError(f"web_pos {' '.join(map(str, words))}: {done.stdout}{done.stderr}")
        return json.loads(done.stdout)


def logo_pattern(width, height):
    """A picture that tells rows, columns and both edges apart: a frame, a
    diagonal and a filled block in one corner. True where a dot is."""
    def dot(x, y):
        edge = x == 0 or y == 0 or x == width - 1 or y == height - 1
        return edge or x == y * width // height or (x < width // 4 and y < height // 3)
    return [[dot(x, y) for x in range(width)] for y in range(height)]


def write_bitmap(path, dots):
    """A one-bit Windows bitmap as a till's logo file holds it: 0 a dot,
    1 paper, rows bottom first, each padded to four bytes."""
    height, width = len(dots), len(dots[0])
    row_bytes = ((width + 31) // 32) * 4
    pixels = b""
    for row in reversed(dots):
        bits = bytearray(row_bytes)
        for x in range(width):
            if not row[x]:
                bits[x // 8] |= 0x80 >> (x % 8)
        pixels += bytes(bits)
    header_size = 14 + 40 + 8
    file_header = b"BM" + struct.pack("<IHHI", header_size + len(pixels), 0, 0, header_size)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 1, 0, len(pixels), 2835, 2835, 2, 2)
    palette = b"\x00\x00\x00\x00\xff\xff\xff\x00"
    with open(path, "wb") as out:
        out.write(file_header + info + palette + pixels)


def test_arguments(argv):
    """--sim, --pos, --work, --screenshot from the command line (ctest)."""
    names = {"--sim": "sim", "--pos": "pos", "--work": "work", "--screenshot": "screenshot"}
    found, rest = {}, [argv[0]]
    words = iter(argv[1:])
    for word in words:
        if word in names:
            found[names[word]] = next(words)
        else:
            rest.append(word)
    if "work" in found:
        os.makedirs(found["work"], exist_ok=True)
    return found, rest


# Five by seven letters for a logo that reads as one.
_LETTERS = {
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "V": ["#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
}


def word_logo(word="TAVO", scale=4, margin=6):
    """The word in block letters inside a frame, True where a dot is."""
    glyph_width, glyph_height, gap = 5 * scale, 7 * scale, 2 * scale
    width = 2 * margin + len(word) * glyph_width + (len(word) - 1) * gap
    height = 2 * margin + glyph_height
    dots = [[x in (0, 1, width - 2, width - 1) or y in (0, 1, height - 2, height - 1)
             for x in range(width)] for y in range(height)]
    for index, letter in enumerate(word):
        left = margin + index * (glyph_width + gap)
        for row, pattern in enumerate(_LETTERS[letter]):
            for column, cell in enumerate(pattern):
                if cell != "#":
                    continue
                for dy in range(scale):
                    for dx in range(scale):
                        dots[margin + row * scale + dy][left + column * scale + dx] = True
    return dots
