"""Links made the way Wine makes them, and proof that nothing behind them
changed.

A Unix symbolic link inside a Wine prefix's drive is what Windows programs
meet as a link: Wine reports a link to a folder as a reparse point
(FILE_ATTRIBUTE_REPARSE_POINT from GetFileAttributes), but a link to a file
as a plain file, and it follows both even when a program opens them with
FILE_FLAG_OPEN_REPARSE_POINT. (Wine's CreateSymbolicLink reports success and
makes nothing, so links are made here, from the Unix side.)"""
import hashlib
import os
import re
import shutil
from pathlib import Path

import harness

LINKPROBE = harness.FIXTURES / "linkprobe.exe"


def make_link(link, target):
    """A Unix symbolic link at link (a Unix path) to target (a Unix path),
    relative so that it stays inside the prefix."""
    link = Path(link)
    link.parent.mkdir(parents=True, exist_ok=True)
    os.symlink(os.path.relpath(target, link.parent), link)
    return link


def remove(path):
    """Removes a link, a file or a folder tree (links inside are not followed)."""
    path = Path(path)
    if path.is_symlink() or path.is_file():
        path.unlink()
    elif path.exists():
        shutil.rmtree(path)


def tree_digest(path):
    """A digest of everything at path, not following links: every entry's
    relative name, kind, size, modification time and contents (a file) or
    target (a link). Two equal digests mean nothing there changed."""
    path = Path(path)
    lines = []

    def describe(entry, name):
        stat = os.lstat(entry)
        if os.path.islink(entry):
            lines.append("L %s -> %s" % (name, os.readlink(entry)))
        elif os.path.isdir(entry):
            lines.append("D %s %d" % (name, stat.st_mtime_ns))
            for child in sorted(os.listdir(entry)):
                describe(os.path.join(entry, child), name + "/" + child)
        else:
            content = Path(entry).read_bytes()
            lines.append("F %s %d %d %s" % (name, stat.st_size, stat.st_mtime_ns, hashlib.sha256(content).hexdigest()))

    if os.path.lexists(path):
        describe(str(path), ".")
    else:
        lines.append("absent")
    return hashlib.sha256("\n".join(lines).encode()).hexdigest(), lines


def probe(prefix, *windows_paths):
    """The link probe's verdicts: {path: (attributes, kind)}."""
    result = prefix.run([LINKPROBE] + list(windows_paths), timeout=60)
    found = {}
    for line in result.stdout.decode("cp1252", "replace").splitlines():
        match = re.match(r"LINKPROBE attributes=0x([0-9a-f]+) kind=(\w+) path=(.*)$", line.strip())
        if match:
            found[match.group(3)] = (int(match.group(1), 16), match.group(2))
    return found
