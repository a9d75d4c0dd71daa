"""Archives made by real ZIP tools from a small runtime tree, and the unpack
driver (tests/fixtures/uzdriver) that unpacks them under Wine."""
import calendar
import os
import random
import re
import shutil
import subprocess
import zipfile
from pathlib import Path

import harness

UZDRIVER = harness.FIXTURES / "uzdriver.exe"

# DOS time stamps in a ZIP file are local time. Every tool here and the Wine
# process run with TZ=UTC, so local time is UTC on both sides and a stored
# time stamp maps to one Unix time without guessing the machine's zone. (Wine
# takes its time zone from the TZ variable of the Unix environment.)
UTC_ENV = {"TZ": "UTC"}


def tool_env():
    env = dict(os.environ)
    env.update(UTC_ENV)
    return env


# The runtime tree: path below the source folder -> (content, mtime). Times
# include odd seconds, which DOS time stamps cannot hold.
def runtime_tree():
    rng = random.Random(4711)
    noise = lambda n: bytes(rng.getrandbits(8) for _ in range(n))
    text = "".join("class %d of the runtime library\n" % (i % 977) for i in range(60000)).encode()
    return {
        "jre/release": (b'JAVA_VERSION="17.0.9"\nIMPLEMENTOR="Test"\n', 1623760496),   # 2021-06-15 12:34:56
        "jre/bin/java.exe": (b"MZ" + noise(150000), 1600000001),                      # odd second
        "jre/bin/javaw.exe": (b"MZ" + noise(90000), 1600000002),
        "jre/bin/server/jvm.dll": (noise(40000) + text[:200000], 1700000003),
        "jre/bin/empty.cfg": (b"", 1500000000),
        "jre/lib/modules": (text, 1650000011),
        "jre/lib/security/java.policy": (b"grant {\n  permission java.security.AllPermission;\n};\n", 1650000012),
    }


def make_tree(root):
    """Writes the runtime tree below root and returns the tree."""
    tree = runtime_tree()
    root = Path(root)
    for rel, (content, mtime) in tree.items():
        path = root / rel
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(content)
        os.utime(path, (mtime, mtime))
    for folder in sorted({p for rel in tree for p in Path(rel).parents if str(p) != "."}, reverse=True):
        os.utime(root / folder, (1600000000, 1600000000))
    return tree


def _python_zipfile(src, out):
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as archive:
        for folder, dirs, files in os.walk(Path(src) / "jre"):
            dirs.sort()
            archive.write(folder, os.path.relpath(folder, src))  # a folder entry "jre/.../"
            for name in sorted(files):
                path = os.path.join(folder, name)
                archive.write(path, os.path.relpath(path, src))


def _python_zipfile_files_only(src, out):
    """Python's zipfile given the files alone, as many build tools write
    archives: no folder has an entry of its own."""
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as archive:
        for folder, dirs, files in os.walk(Path(src) / "jre"):
            dirs.sort()
            for name in sorted(files):
                path = os.path.join(folder, name)
                archive.write(path, os.path.relpath(path, src))


def _python_zipfile_zip64(src, out):
    """Python's zipfile writing real ZIP64 structures for a small tree: its
    limits are lowered for the duration, so that every size and offset above
    1 KiB goes through the ZIP64 extra field (local and central headers) and
    the end of the archive through the ZIP64 end record and locator."""
    saved = zipfile.ZIP64_LIMIT, zipfile.ZIP_FILECOUNT_LIMIT
    zipfile.ZIP64_LIMIT, zipfile.ZIP_FILECOUNT_LIMIT = 1024, 4
    try:
        _python_zipfile(src, out)
    finally:
        zipfile.ZIP64_LIMIT, zipfile.ZIP_FILECOUNT_LIMIT = saved


# name -> how to make the archive from the folder holding jre/. Each command
# runs in that folder with TZ=UTC.
TOOLS = {
    "zip": ["zip", "-q", "-r", "-X", "{out}", "jre"],                     # Info-ZIP, with folder entries
    "zip-no-folders": ["zip", "-q", "-r", "-D", "-X", "{out}", "jre"],   # Info-ZIP without folder entries
    "zip-zip64": ["zip", "-q", "-r", "-fz", "{out}", "jre"],             # ZIP64 extra fields throughout
    "zip-stored": ["zip", "-q", "-r", "-0", "{out}", "jre"],
    "zip-pipe": "zip -q -r - jre | cat > {out}",                         # written to a pipe: data descriptors
    "python": _python_zipfile,
    "python-zip64": _python_zipfile_zip64,
    "python-files-only": _python_zipfile_files_only,
    "jar": ["jar", "--create", "--no-manifest", "--file", "{out}", "jre"],
    "7z": ["7z", "a", "-tzip", "-bd", "-bso0", "{out}", "jre"],
    "bsdtar": ["bsdtar", "--format", "zip", "-cf", "{out}", "jre"],
}


def make_archive(tool, src, out, items=None):
    """The archive of src/jre made by tool; items (for the command-line tools)
    names the files and folders of src to put in instead of jre."""
    out = Path(out)
    if out.exists():
        out.unlink()
    how = TOOLS[tool]
    if items is not None:
        assert isinstance(how, list), tool
        how = how[:-1] + list(items)
    if callable(how):
        how(str(src), str(out))
    elif isinstance(how, str):
        subprocess.run(how.format(out=out), shell=True, cwd=src, env=tool_env(), check=True)
    else:
        subprocess.run([a.format(out=out) for a in how], cwd=src, env=tool_env(), check=True,
                       stdout=subprocess.DEVNULL)
    return out


def dos_time_as_unix(info):
    """The entry's DOS time stamp as Unix time, read as UTC (see UTC_ENV)."""
    return calendar.timegm(info.date_time + (0, 0, 0))


class UnpackRun:
    """The driver's output, with its UZDRIVER lines parsed."""

    def __init__(self, result):
        self.result = result
        self.text = result.stdout.decode("cp1252", "replace").replace("\r\n", "\n")
        self.lines = self.text.split("\n")
        self.events = []
        self.state = None
        self.cleanup = None
        self.ms = None
        for line in self.lines:
            if line.startswith("UZDRIVER EVENT "):
                _, _, event, value = line.split()
                self.events.append((int(event), int(value)))
            elif line.startswith("UZDRIVER STATE "):
                self.state = _fields(line)
            elif line.startswith("UZDRIVER CLEANUP "):
                self.cleanup = _fields(line)
                self.cleanup["result"] = int(line.split()[2])
            elif line.startswith("UZDRIVER MS "):
                self.ms = float(line.split()[2])

    @property
    def returncode(self):
        return self.result.returncode

    def __repr__(self):
        return "UnpackRun(rc=%r, output=%r)" % (self.result.returncode, self.text[-3000:])


def _fields(line):
    fields = dict(re.findall(r"(\w+)=(\S+)", line))
    for key in ("entriesDone", "entryCount"):
        fields[key] = int(fields[key])
    return fields


def run_driver(prefix, archive, folder, timeout=600):
    """Unpacks archive (a Unix path) into folder (a Windows path) with TZ=UTC."""
    result = prefix.run([UZDRIVER, harness.WinePrefix.windows_path(archive), folder], env=UTC_ENV,
                        timeout=timeout)
    return UnpackRun(result)


def files_below(root):
    """Relative paths of every file and folder below root ('/'-separated; folders end with '/')."""
    root = Path(root)
    found = set()
    for path in root.rglob("*"):
        rel = path.relative_to(root).as_posix()
        found.add(rel + "/" if path.is_dir() else rel)
    return found


def vendor_source(root, layout, tree):
    """Writes tree (jre/... paths) below root in a vendor's form: "jre" as it
    is, a top folder of another name, or the runtime's files at the root.
    Returns the items of root the archive holds."""
    root = Path(root)
    if root.exists():
        shutil.rmtree(root)
    for rel, (content, mtime) in tree.items():
        inner = rel[len("jre/"):]
        path = root / (inner if layout == "" else layout + "/" + inner)
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(content)
        os.utime(path, (mtime, mtime))
    return sorted(os.listdir(root))


def fresh_folder(path):
    path = Path(path)
    if path.exists():
        shutil.rmtree(path)
    return path
