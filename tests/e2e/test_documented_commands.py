"""The build and pack commands that README.md and docs/packing.md show, run as
written in a fresh clone of the repository, so that the documents and the tools cannot drift apart. The settings
file of docs/packing.md is the one packed, with stand-in files at the paths
it names. scripts/build.sh, the README's build command, is what
scripts/test.sh runs before every suite."""
import os
import re
import shlex
import shutil
import subprocess
from pathlib import Path

import pytest

import harness

DOCS = [harness.ROOT / "README.md", harness.ROOT / "docs" / "packing.md"]
COMMAND_STARTS = ("tools/quill-pack ", "./quill-pack ", "quill-pack.exe ", "c++ ")


def documented_commands(path):
    """The commands of a document: the lines of its code blocks and its
    inline code spans that start like one, continuation lines joined."""
    text = path.read_text(encoding="utf-8")
    found = []
    for block in re.findall(r"^```\n(.*?)^```", text, re.S | re.M):
        found += [line for line in block.replace("\\\n", " ").split("\n")]
    # Inline spans may be broken across lines of the paragraph.
    found += [span.replace("\n", " ") for span in re.findall(r"(?<!`)`([^`]+)`(?!`)", text)]
    # An indented line is a listing (the release layout), not a command.
    return [re.sub(r"\s+", " ", c).strip() for c in found if c.startswith(COMMAND_STARTS)]


def git(*args, cwd=harness.ROOT):
    return subprocess.run(["git", "-C", str(cwd)] + list(args), check=True, capture_output=True,
                          timeout=120).stdout


def clean_checkout(destination):
    """A fresh clone of the commit checked out here, as a new user gets it
    (no build folder, nothing untracked). Tracked files changed and not yet
    committed are laid over it, so that a change is tested before it is
    committed; in a clean work tree (as in CI) there are none."""
    git("clone", "--quiet", "--no-checkout", str(harness.ROOT), str(destination))
    git("checkout", "--quiet", "--detach", git("rev-parse", "HEAD").decode().strip(), cwd=destination)
    for name in filter(None, git("diff", "--name-only", "-z", "HEAD").split(b"\0")):
        source, target = harness.ROOT / name.decode(), destination / name.decode()
        if source.is_file():
            target.parent.mkdir(parents=True, exist_ok=True)
            shutil.copy2(source, target)
        elif target.exists():
            target.unlink()
    assert not (destination / "build").exists()
    return destination


def settings_file_of_the_docs():
    text = (harness.ROOT / "docs" / "packing.md").read_text(encoding="utf-8")
    return next(block for block in re.findall(r"^```\n(.*?)^```", text, re.S | re.M) if block.startswith("# "))


def place_named_files(folder, conf_text):
    """Stand-ins for the files a settings file names (a JAR, an icon, archives)."""
    from pack_support import make_icon
    for key, value in re.findall(r"^(jar|icon|runtime32|runtime64|runtimearm64) = (.+)$", conf_text, re.M):
        path = folder / value
        path.parent.mkdir(parents=True, exist_ok=True)
        if key == "icon":
            make_icon(path, "#208040")
        else:
            path.write_bytes(b"PK\x05\x06" + bytes(18) + key.encode())


def run_shell(command, cwd, env=None):
    result = subprocess.run(command, shell=True, cwd=cwd, capture_output=True, timeout=600, env=env)
    print("$", command, "\n", result.stdout.decode(errors="replace"), result.stderr.decode(errors="replace"))
    return result


@pytest.fixture(scope="module")
def checkout(tmp_path_factory):
    return clean_checkout(tmp_path_factory.mktemp("checkout"))


def test_the_documents_show_the_commands_tested_here():
    readme, packing = (documented_commands(p) for p in DOCS)
    print(readme, packing, sep="\n")
    assert len([c for c in readme if c.startswith("tools/quill-pack ")]) == 4, readme
    assert [c for c in packing if c.startswith("c++ ")], packing
    assert len([c for c in packing if c.startswith("./quill-pack ")]) == 2, packing
    assert len([c for c in packing if c.startswith("quill-pack.exe ")]) == 1, packing


def test_packer_builds_with_the_one_compiler_line_and_packs_the_documented_settings(checkout, prefix64, tmp_path):
    build_line = next(c for c in documented_commands(DOCS[1]) if c.startswith("c++ "))
    built = run_shell(build_line, checkout)
    assert built.returncode == 0, built.stderr[-3000:]
    # The release layout of docs/packing.md: the packer beside the templates.
    release = tmp_path / "quill-1.0"
    release.mkdir()
    shutil.copy2(checkout / "quill-pack", release / "quill-pack")
    for name in ("quill-template.exe", "quill-console-template.exe", "quill-pack.exe"):
        shutil.copy2(harness.WIN_BUILD / name, release / name)
    conf = settings_file_of_the_docs()
    (release / "numo.conf").write_text(conf, encoding="utf-8")
    place_named_files(release, conf)
    (release / "build" / "libs" / "numo-beta.jar").write_bytes(b"PK beta")
    (release / "dist").mkdir()
    linux_commands = [c for c in documented_commands(DOCS[1]) if c.startswith("./quill-pack ")]
    for command in linux_commands:
        result = run_shell(command, release)
        assert result.returncode == 0, result
        # The documented settings pack without a warning.
        assert result.stderr == b"", result.stderr
        assert result.stdout.startswith(b"Wrote dist/Numo"), result.stdout
    linux_packed = (release / "dist" / "Numo.exe").read_bytes()
    # The Windows packer, run under Wine as written, writes the same bytes.
    (release / "dist" / "Numo.exe").unlink()
    windows_command = next(c for c in documented_commands(DOCS[1]) if c.startswith("quill-pack.exe "))
    result = prefix64.run(shlex.split(windows_command, posix=False), cwd=release, timeout=120)
    assert result.returncode == 0, result
    assert (release / "dist" / "Numo.exe").read_bytes() == linux_packed


def test_readme_pack_commands_work_in_a_checkout(checkout):
    # tools/quill-pack builds its packer from the checkout; the templates
    # are the build's (the README's commands come after the build).
    build = checkout / "build"
    (build / "win").mkdir(parents=True, exist_ok=True)
    for name in ("quill-template.exe", "quill-console-template.exe"):
        shutil.copy2(harness.WIN_BUILD / name, build / "win" / name)
    conf = settings_file_of_the_docs()
    (checkout / "numo.conf").write_text(conf, encoding="utf-8")
    place_named_files(checkout, conf)
    for jar in ("myapp.jar", "mytool.jar", "numo.jar"):
        (checkout / jar).write_bytes(b"PK " + jar.encode())
    for archive in ("jre_win_x86.zip", "jre_win_x64.zip"):
        (checkout / archive).write_bytes(b"PK\x05\x06" + bytes(18) + archive.encode())
    env = dict(os.environ, QUILL_BUILD=str(build))
    commands = [c for c in documented_commands(DOCS[0]) if c.startswith("tools/quill-pack ")]
    for command in commands:
        result = run_shell(command, checkout, env=env)
        assert result.returncode == 0, result
        assert result.stderr == b"", result.stderr
        out = shlex.split(command)[shlex.split(command).index("--out") + 1]
        assert (checkout / out).stat().st_size > 100_000, out
        assert result.stdout.startswith(b"Wrote " + out.encode()), result.stdout
