"""The archive unpacker under Wine on archives made by real ZIP tools (Info-ZIP
zip, Python's zipfile, the JDK's jar, 7z, bsdtar), each holding a jre\\bin
tree: the files must come out byte for byte with their stored modification
times. Also archives of those tools spoiled in the ways a hostile or broken
download would be."""
import os
import zipfile
from pathlib import Path

import pytest

import harness
import unpack_support as us

REAL_TOOLS = ["zip", "zip-zip64", "zip-stored", "zip-pipe", "python", "python-zip64", "jar", "7z", "bsdtar"]


@pytest.fixture(scope="module")
def archives(tmp_path_factory):
    """The runtime tree and one archive of it per tool."""
    base = tmp_path_factory.mktemp("unpack-sources")
    src = base / "src"
    tree = us.make_tree(src)
    made = {tool: us.make_archive(tool, src, base / ("%s.zip" % tool)) for tool in us.TOOLS}
    return tree, made


@pytest.fixture
def install_root(wine64):
    """A clean folder C:\\unpack_e2e\\<test> in the prefix; its Windows and Unix paths."""
    def make(name):
        unix = us.fresh_folder(wine64.drive_c / "unpack_e2e" / name)
        unix.mkdir(parents=True)
        return "C:\\unpack_e2e\\" + name, unix
    return make


def expected_paths(tree):
    paths = set(tree)
    for rel in tree:
        for parent in Path(rel).parents:
            if str(parent) != ".":
                paths.add(parent.as_posix() + "/")
    return paths


@pytest.mark.parametrize("tool", REAL_TOOLS)
def test_real_tool_archive_unpacks_byte_identical_with_times(wine64, archives, install_root, tool):
    tree, made = archives
    archive = made[tool]
    entries = zipfile.ZipFile(archive).infolist()
    folder, unix = install_root(tool)
    # Half the tools get the folder with a trailing backslash.
    if REAL_TOOLS.index(tool) % 2:
        folder += "\\"
    run = us.run_driver(wine64, archive, folder)

    assert run.returncode == 0, run
    assert run.events == [(10, 0)] * len(entries) + [(12, 0)], run
    assert run.state["entriesDone"] == run.state["entryCount"] == len(entries), run
    assert "Number of files: %d" % len(entries) in run.lines, run
    assert run.cleanup == {"result": 1, "entriesDone": 0, "entryCount": -1, "destPath": "(none)"}, run

    assert us.files_below(unix) == expected_paths(tree), sorted(us.files_below(unix))
    stamps = {info.filename: us.dos_time_as_unix(info) for info in entries}
    for rel, (content, mtime) in tree.items():
        out = unix / rel
        got = out.read_bytes()
        assert got == content, "%s: %d bytes, expected %d" % (rel, len(got), len(content))
        written = int(out.stat().st_mtime)
        assert written == stamps[rel], "%s: mtime %d, stored %d" % (rel, written, stamps[rel])
        # DOS time stamps count in two-second steps (rounded either way).
        assert abs(written - mtime) <= 2, "%s: mtime %d, source %d" % (rel, written, mtime)


@pytest.mark.parametrize("tool", ["zip-no-folders", "python-files-only"])
def test_archive_without_folder_entries_installs(wine64, archives, install_root, tool):
    """Info-ZIP's -D and Python's zipfile given only files leave out folder
    entries: every file's folders are made for it, and only entries count."""
    tree, made = archives
    archive = made[tool]
    entries = zipfile.ZipFile(archive).infolist()
    assert not any(info.is_dir() for info in entries)
    folder, unix = install_root(tool)
    run = us.run_driver(wine64, archive, folder)
    assert run.returncode == 0, run
    assert run.events == [(10, 0)] * len(entries) + [(12, 0)], run
    assert "Make directory %s\\jre\\bin\\server\\" % folder in run.lines, run
    assert us.files_below(unix) == expected_paths(tree), sorted(us.files_below(unix))
    for rel, (content, _) in tree.items():
        assert (unix / rel).read_bytes() == content, rel


# Vendor archives: (name, tool, the top folder the runtime is in: "" for its
# files at the root, extra files beside it, whether it installs, the layout line).
TOP_LINE = "The runtime is in the archive's top folder %s; it goes into jre."
ROOT_LINE = "The runtime is at the archive's root; it goes into jre."
LAYOUTS = [
    ("temurin-zip", "zip", "jdk-21.0.5+11-jre", [], True, TOP_LINE % "jdk-21.0.5+11-jre"),
    ("temurin-7z", "7z", "jdk-21.0.5+11-jre", [], True, TOP_LINE % "jdk-21.0.5+11-jre"),
    ("zulu-no-folders", "zip-no-folders", "zulu21.38.21-ca-jre21.0.5-win_x64", [], True,
     TOP_LINE % "zulu21.38.21-ca-jre21.0.5-win_x64"),
    ("bin-at-root-zip", "zip", "", [], True, ROOT_LINE),
    ("bin-at-root-7z", "7z", "", [], True, ROOT_LINE),
    ("jre-beside-a-file", "zip", "jre", ["README.txt"], True, None),
    ("top-beside-a-file", "zip", "jdk-21.0.5+11", ["README.txt"], False, None),
    ("top-beside-a-file-7z", "7z", "jdk-21.0.5+11", ["README.txt"], False, None),
]


@pytest.mark.parametrize("name, tool, top, extra, installs, line", LAYOUTS, ids=[c[0] for c in LAYOUTS])
def test_vendor_layouts(wine64, install_root, tmp_path, name, tool, top, extra, installs, line):
    tree = us.runtime_tree()
    src = tmp_path / "src"
    us.vendor_source(src, top, tree)
    for item in extra:
        (src / item).write_bytes(b"beside the runtime\n")
    archive = us.make_archive(tool, src, tmp_path / ("%s.zip" % name), items=sorted(os.listdir(src)))
    folder, unix = install_root("layout-" + name)
    run = us.run_driver(wine64, archive, folder)
    if not installs:
        assert run.returncode == 1, run
        assert run.events == [(11, -4)], run
        assert "The archive holds no Java runtime (no bin/javaw.exe)." in run.lines, run
        assert us.files_below(unix) == set(), sorted(us.files_below(unix))
        return
    assert run.returncode == 0, run
    assert run.events[-1] == (12, 0), run
    if line:
        assert line in run.lines, run
    for rel, (content, mtime) in tree.items():
        assert (unix / rel).read_bytes() == content, rel
        assert abs(int((unix / rel).stat().st_mtime) - mtime) <= 2, rel
    # Nothing of the vendor's folder name is left: the runtime is jre\.
    assert {p.split("/")[0] for p in us.files_below(unix)} == {"jre"} | set(extra), sorted(us.files_below(unix))


def test_archive_without_a_runtime_is_refused_before_anything_is_written(wine64, install_root, tmp_path):
    tree = {rel: value for rel, value in us.runtime_tree().items() if not rel.endswith("javaw.exe")}
    src = tmp_path / "src"
    us.vendor_source(src, "jdk-21.0.5+11", tree)
    archive = us.make_archive("zip", src, tmp_path / "no-runtime.zip", items=["jdk-21.0.5+11"])
    folder, unix = install_root("no-runtime")
    run = us.run_driver(wine64, archive, folder)
    assert run.returncode == 1, run
    assert run.events == [(11, -4)], run
    assert "The archive holds no Java runtime (no bin/javaw.exe)." in run.lines, run
    assert not any(l.startswith("Make directory C:") for l in run.lines), run
    assert us.files_below(unix) == set(), sorted(us.files_below(unix))


def _spoil_crc(data, archive):
    """Flips one byte inside the stored data of the largest entry."""
    info = max(zipfile.ZipFile(archive).infolist(), key=lambda i: i.file_size)
    header = info.header_offset
    name_length = int.from_bytes(data[header + 26:header + 28], "little")
    extra_length = int.from_bytes(data[header + 28:header + 30], "little")
    at = header + 30 + name_length + extra_length + info.compress_size // 2
    data[at] ^= 0x55
    return data


def _traversal_archive(path):
    with zipfile.ZipFile(path, "w") as archive:
        archive.writestr("jre/", b"")
        archive.writestr("jre/release", b"ok")
        archive.writestr("../outside.txt", b"escaped")
    return path


def _lying_count(data, archive):
    end = data.rfind(b"PK\x05\x06")
    count = int.from_bytes(data[end + 10:end + 12], "little")
    data[end + 8:end + 10] = (count + 5).to_bytes(2, "little")
    data[end + 10:end + 12] = (count + 5).to_bytes(2, "little")
    return data


HOSTILE = {
    # name: (source tool, spoil function, last log line expected before the event)
    "crc": ("zip-stored", _spoil_crc, "Extraction failed for"),
    "truncated": ("zip", lambda data, archive: data[:len(data) * 2 // 3], "Failed to initialize zip archive!"),
    "lying-count": ("7z", _lying_count, "Failed to initialize zip archive!"),
    "traversal": (None, None, "Extraction failed for ../outside.txt!"),
}


@pytest.mark.parametrize("case", sorted(HOSTILE))
def test_spoiled_archive_fails_cleanly_inside_the_install_folder(wine64, archives, install_root, tmp_path, case):
    tool, spoil, line = HOSTILE[case]
    _, made = archives
    target = tmp_path / ("%s.zip" % case)
    if tool is None:
        _traversal_archive(target)
    else:
        target.write_bytes(bytes(spoil(bytearray(made[tool].read_bytes()), made[tool])))
    folder, unix = install_root("hostile-" + case)
    run = us.run_driver(wine64, target, folder + "\\install")

    assert run.returncode == 1, run
    assert run.events[-1] == (11, -2), run
    assert any(l.startswith(line) for l in run.lines), run
    assert run.cleanup["result"] == 1, run
    # Nothing beside the install folder, and no half-written file inside it.
    assert os.listdir(unix) == ["install"], os.listdir(unix)
    for rel in us.files_below(unix / "install"):
        if not rel.endswith("/"):
            entry = zipfile.ZipFile(made[tool] if tool else target).getinfo(rel)
            assert (unix / "install" / rel).stat().st_size == entry.file_size, rel
    assert not (wine64.drive_c / "outside.txt").exists()
