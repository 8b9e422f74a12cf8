#!/usr/bin/env python3
"""Follows every relative link of tavo's pages and fails on a broken one.

  check-links.py SOURCE_DIR          README.md, docs/*.md, sim/README.md and
                                     CHANGELOG.md of the sources
  check-links.py --tree DOC_DIR      every .md file under an installed
                                     documentation folder (share/doc/tavo)
  check-links.py --zip ARCHIVE       the same for the top folder of the
                                     Windows archive, unpacked to a scratch
                                     folder
  check-links.py --self-test         the checker against pages with known
                                     faults

A link is broken when its file or folder does not exist, when it leaves the
tree it was installed into (an absolute path), or when its #anchor names no
heading of the Markdown page it leads to. Anchors are made from headings as
GitHub makes them: the heading's text lowercased, everything but letters,
digits, '_', '-' and blanks dropped, blanks turned into '-', and "-1", "-2",
... added to the second, third, ... heading of the same anchor.
"""
import os
import re
import sys
import tempfile
import unicodedata
import urllib.parse
import zipfile

FENCE = re.compile(r"^ {0,3}(`{3,}|~{3,})")
ATX_HEADING = re.compile(r"^ {0,3}(#{1,6})[ \t]+(.*?)(?:[ \t]+#+)?[ \t]*$")
CODE_SPAN = re.compile(r"(`+)(?:(?!\1).)+?\1", re.S)
INLINE_LINK = re.compile(r"\[((?:[^\[\]]|\[[^\[\]]*\])*)\]\(\s*<?([^)\s>]*)>?(?:\s+\"[^\"]*\")?\s*\)")
REFERENCE = re.compile(r"^ {0,3}\[[^\]]+\]:\s*<?(\S+?)>?(?:\s+\"[^\"]*\")?\s*$", re.M)
HTML_LINK = re.compile(r"<(?:a|img)\b[^>]*?\b(?:href|src)\s*=\s*\"([^\"]*)\"", re.I)
HTML_ANCHOR = re.compile(r"<[a-z]+\b[^>]*?\b(?:id|name)\s*=\s*\"([^\"]*)\"", re.I)
SCHEME = re.compile(r"^[a-zA-Z][a-zA-Z0-9+.-]*:")
LINE_ANCHOR = re.compile(r"^L\d+(?:-L\d+)?$")


def without_code_blocks(text):
    """The page with the lines of fenced code blocks blanked out."""
    lines = []
    fence = None
    for line in text.split("\n"):
        match = FENCE.match(line)
        if fence is None and match:
            fence = match.group(1)
            lines.append("")
        elif fence is not None:
            if match and match.group(1)[0] == fence[0] and len(match.group(1)) >= len(fence):
                fence = None
            lines.append("")
        else:
            lines.append(line)
    return "\n".join(lines)


def rendered_heading(text):
    """The text of a heading as GitHub shows it: markup gone, link texts kept."""
    text = re.sub(r"!?\[((?:[^\[\]]|\[[^\[\]]*\])*)\]\([^)]*\)", r"\1", text)
    text = re.sub(r"<[^>]+>", "", text)
    text = re.sub(r"\\(.)", r"\1", text)
    return text


def slug(text):
    kept = []
    for char in rendered_heading(text).lower():
        category = unicodedata.category(char)
        if char in " -" or category[0] in "LMN" or category == "Pc":
            kept.append(char)
    return "".join(kept).replace(" ", "-")


def anchors_of(text):
    anchors = set()
    seen = {}
    for line in without_code_blocks(text).split("\n"):
        match = ATX_HEADING.match(line)
        if not match:
            continue
        base = slug(match.group(2))
        count = seen.get(base, 0)
        seen[base] = count + 1
        anchors.add(base if count == 0 else "%s-%d" % (base, count))
    anchors.update(HTML_ANCHOR.findall(text))
    return anchors


def links_of(text):
    prose = CODE_SPAN.sub("", without_code_blocks(text))
    targets = [match.group(2) for match in INLINE_LINK.finditer(prose)]
    targets += REFERENCE.findall(prose)
    targets += HTML_LINK.findall(prose)
    return targets


class Checker:
    def __init__(self, root):
        self.root = os.path.realpath(root)
        self.anchor_cache = {}
        self.broken = []  # (page relative to root, link, why)

    def anchors(self, path):
        if path not in self.anchor_cache:
            with open(path, encoding="utf-8") as page:
                self.anchor_cache[path] = anchors_of(page.read())
        return self.anchor_cache[path]

    def check_page(self, page):
        page = os.path.realpath(page)
        with open(page, encoding="utf-8") as source:
            text = source.read()
        name = os.path.relpath(page, self.root)
        for link in links_of(text):
            why = self.fault(page, link)
            if why:
                self.broken.append((name, link, why))

    def fault(self, page, link):
        if not link or SCHEME.match(link) or link.startswith("//"):
            return None
        path, _, anchor = link.partition("#")
        path = urllib.parse.unquote(path)
        if path.startswith("/"):
            return "an absolute path, which no installed copy keeps"
        target = os.path.realpath(os.path.join(os.path.dirname(page), path)) if path else page
        if target != self.root and not target.startswith(self.root + os.sep):
            return "leads out of " + self.root
        if not os.path.exists(target):
            return "no such file or folder"
        if not anchor:
            return None
        if os.path.isdir(target):
            return "an anchor on a folder"
        if not target.endswith(".md"):
            return None if LINE_ANCHOR.match(anchor) else "an anchor on a file that has no headings"
        if urllib.parse.unquote(anchor) not in self.anchors(target):
            return "no heading gives the anchor #" + anchor
        return None

    def report(self):
        for name, link, why in self.broken:
            print("%s: broken link (%s): %s" % (name, link, why))


def source_pages(root):
    pages = [os.path.join(root, name) for name in ("README.md", "CHANGELOG.md")]
    pages.append(os.path.join(root, "sim", "README.md"))
    docs = os.path.join(root, "docs")
    pages += sorted(os.path.join(docs, name) for name in os.listdir(docs) if name.endswith(".md"))
    return pages


def tree_pages(root):
    pages = []
    for folder, _, names in os.walk(root):
        pages += [os.path.join(folder, name) for name in names if name.endswith(".md")]
    return sorted(pages)


def check(root, pages):
    checker = Checker(root)
    for page in pages:
        if not os.path.isfile(page):
            print("missing page: " + os.path.relpath(page, root))
            return 1
        checker.check_page(page)
    checker.report()
    if checker.broken:
        return 1
    print("%d pages, every relative link leads somewhere: %s" % (len(pages), root))
    return 0


def check_installed(root):
    pages = tree_pages(root)
    if not pages:
        print("no pages under " + root)
        return 1
    return check(root, pages)


def check_archive(archive):
    with tempfile.TemporaryDirectory(prefix="tavo-links.") as scratch:
        with zipfile.ZipFile(archive) as contents:
            contents.extractall(scratch)
        top = os.path.join(scratch, os.path.basename(archive)[: -len(".zip")])
        if not os.path.isfile(os.path.join(top, "README.md")):
            print("no README.md at the top of " + archive)
            return 1
        return check_installed(top)


def self_test():
    """The checker must find each planted fault and nothing else."""
    pages = {
        "README.md": "# Top\n\n## Two words\n\n## Two words\n\n"
        "[ok](docs/a.md) [ok](docs/a.md#c-net-framework-net-mono) [ok](#two-words-1)\n"
        "[ok](LICENSE) [ok](docs/) [ok](https://example.com/x) [ok](docs/a.md#the-tool-tavo)\n"
        "[missing file](docs/gone.md) [missing anchor](docs/a.md#nowhere)\n"
        "[wrapped\ntext](#two-words-2) [absolute](/README.md)\n"
        "`[in code](docs/gone.md)`\n\n```\n[in a block](gone.md)\n## Not a heading\n```\n"
        "[heading in block](#not-a-heading)\n",
        "docs/a.md": "# C# (.NET Framework, .NET, Mono)\n\n## The tool: `tavo`\n\n"
        "## Installed: find_package or pkg-config\n\n"
        "[ok](../README.md#top) [ok](#installed-find_package-or-pkg-config)\n"
        "[out of the tree](../../x.md) [anchor on a folder](../docs#x)\n"
        "[reference]: ../nothing.md\n",
        "LICENSE": "MIT\n",
    }
    expected = {
        ("README.md", "docs/gone.md"),
        ("README.md", "docs/a.md#nowhere"),
        ("README.md", "#two-words-2"),
        ("README.md", "/README.md"),
        ("README.md", "#not-a-heading"),
        (os.path.join("docs", "a.md"), "../../x.md"),
        (os.path.join("docs", "a.md"), "../docs#x"),
        (os.path.join("docs", "a.md"), "../nothing.md"),
    }
    with tempfile.TemporaryDirectory(prefix="tavo-links.") as scratch:
        root = os.path.join(scratch, "tree")
        for name, text in pages.items():
            os.makedirs(os.path.dirname(os.path.join(root, name)), exist_ok=True)
            with open(os.path.join(root, name), "w", encoding="utf-8") as page:
                page.write(text)
        checker = Checker(root)
        for page in tree_pages(root):
            checker.check_page(page)
        found = {(name, link) for name, link, _ in checker.broken}
    if found != expected:
        for name, link in sorted(found - expected):
            print("FAIL: taken for broken: %s: %s" % (name, link))
        for name, link in sorted(expected - found):
            print("FAIL: not found broken: %s: %s" % (name, link))
        return 1
    print("the link checker finds each of the %d planted faults and nothing else" % len(expected))
    return 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    if len(argv) == 3 and argv[1] == "--tree":
        return check_installed(argv[2])
    if len(argv) == 3 and argv[1] == "--zip":
        return check_archive(argv[2])
    if len(argv) == 2 and not argv[1].startswith("-"):
        return check(argv[1], source_pages(argv[1]))
    print(__doc__.strip().split("\n\n")[1])
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
