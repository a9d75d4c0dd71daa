"""No link is ever followed by the runtime install: the installer copy, which
may run with administrator rights, unpacks below a folder that someone with
fewer rights may have made and filled with links. Each link below is a Unix
symbolic link inside the prefix, which is what Windows programs meet as a link
under Wine (see link_support); the link probe shows how Windows programs see
each kind.

Every case checks that what the link leads to is exactly as before (a digest
of its whole tree), that the link is still there, and what the window and the
log say."""
import os

import pytest

import harness
import installer_support as S
import link_support as L
from first_run_support import FirstRun, make_jar, remove_runtimes, runtime_archive

BASE = "C:\\Quill Link Cases"
TARGETS = "C:\\Quill Link Targets"
STANDIN_JAVAW = (harness.STANDIN / "javaw.exe").read_bytes()


@pytest.fixture
def wine(wine64):
    for folder in (BASE, TARGETS):
        L.remove(wine64.unix_path(folder))
    yield wine64
    for folder in (BASE, TARGETS):
        L.remove(wine64.unix_path(folder))


def test_how_windows_programs_see_wine_links(wine):
    base = wine.unix_path(BASE)
    (base / "folder").mkdir(parents=True)
    (base / "folder" / "file.txt").write_text("x")
    os.link(base / "folder" / "file.txt", base / "hard.txt")
    L.make_link(base / "folder link", base / "folder")
    L.make_link(base / "file link.txt", base / "folder" / "file.txt")
    L.make_link(base / "dangling", base / "nowhere")
    cases = {
        # Wine reports a link to a folder as a reparse point...
        "folder link": (0x410, "link"),
        # ...but a link to a file as a plain file (Windows would say 0x420):
        # only the final path of an open handle shows it.
        "file link.txt": (0x20, "link"),
        "folder link\\file.txt": (0x20, "link"),
        # A link to nothing cannot be found at all; making anything at its
        # name fails, which the product takes for a link.
        "dangling": (0xFFFFFFFF, "missing"),
        "folder": (0x10, "folder"),
        "folder\\file.txt": (0x20, "file"),
        "hard.txt": (0x20, "file"),
    }
    paths = [BASE + "\\" + name for name in cases]
    found = L.probe(wine, *paths)
    print(found)
    for name, (attributes, kind) in cases.items():
        got = found[BASE + "\\" + name]
        assert got == (attributes, kind), (name, "0x%x" % got[0], got[1])


def install_folder_of(case):
    return BASE + "\\" + case + "\\Chosen\\Bracken\\"


# Where the link is (below the case's folder), what its target holds before,
# the window's status, and the log line that names the refusal.
LINK_CASES = {
    # <folder>: the folder the user chose is a link.
    "folder": ("Chosen", {"Bracken/jre/bin/javaw.exe": b"precious"}, "Could not create folders!",
               "%(base)s\\Chosen is a link (reparse point) and is not followed!"),
    # <folder><jdir>
    "jdir": ("Chosen\\Bracken", {"jre/bin/javaw.exe": b"precious"}, "Could not create folders!",
             "%(base)s\\Chosen\\Bracken is a link (reparse point) and is not followed!"),
    # <folder><jdir>\jre
    "jre": ("Chosen\\Bracken\\jre", {"bin/javaw.exe": b"precious"}, "Could not create folders!",
            "%(base)s\\Chosen\\Bracken\\jre is a link (reparse point) and is not followed!"),
    # a folder inside the runtime
    "bin": ("Chosen\\Bracken\\jre\\bin", {"javaw.exe": b"precious"}, "Could not create folders!",
            "%(base)s\\Chosen\\Bracken\\jre\\bin is a link (reparse point) and is not followed!"),
    # a file inside it: the entry is refused
    "file": ("Chosen\\Bracken\\jre\\bin\\javaw.exe", {"": b"precious"}, "Could not unzip the archive!",
             "Extraction failed for jre/bin/javaw.exe: a link (reparse point) is in its place!"),
    # a file link that leads nowhere: writing the entry through it would make
    # its target. Wine does not find such a link by its name, so it is met
    # only when the file is made (new, and the name is taken).
    "file-to-nothing": ("Chosen\\Bracken\\jre\\bin\\javaw.exe", None, "Could not unzip the archive!",
                        "Extraction failed for %(base)s\\Chosen\\Bracken\\jre\\bin\\javaw.exe!"),
}


@pytest.mark.parametrize("case", sorted(LINK_CASES))
def test_install_through_a_link_is_refused_and_nothing_behind_it_changes(wine, display, artifacts, app_dir,
                                                                          runtime_server, case):
    where, target_files, status, line = LINK_CASES[case]
    base = BASE + "\\" + case
    link = wine.unix_path(base + "\\" + where)
    target = wine.unix_path(TARGETS + "\\" + case)
    if target_files is None:
        target.parent.mkdir(parents=True, exist_ok=True)
        target = target.with_name(case + ".exe")  # never made
    elif "" in target_files:
        target.parent.mkdir(parents=True, exist_ok=True)
        target = target.with_name(case + ".exe")
        target.write_bytes(target_files[""])
    else:
        for rel, content in target_files.items():
            (target / rel).parent.mkdir(parents=True, exist_ok=True)
            (target / rel).write_bytes(content)
    # The folders above the link are plain ones.
    link.parent.mkdir(parents=True, exist_ok=True)
    L.make_link(link, target)
    before, listing = L.tree_digest(target)
    print("target before:", listing)

    run = S.Installer(wine, display, artifacts, app_dir, runtime_server.host, folder=install_folder_of(case),
                      fresh=False, digest=runtime_server.digest)
    try:
        run.start()
        window, found = run.wait_status(status, timeout=60)
        run.screenshot("refused-" + case, window)
        assert found["button"]["text"] == "Retry", found
        run.close()
        code = run.wait_exit()
    finally:
        run.kill()
        run.save_log()
    lines = run.log()
    print("installer log:\n" + "\n".join(lines[-14:]))
    after, listing_after = L.tree_digest(target)
    print("target after:", listing_after)
    if target_files is None:
        assert not target.exists(), "the link's target was made"
    assert after == before, "what the link leads to changed"
    assert link.is_symlink(), "the link itself was removed"
    assert line % {"base": base} in lines
    assert "Success." not in lines
    assert code == 1 and "JRE download aborted!" in lines
    assert len(runtime_server.requests) == 1


def test_launcher_refuses_a_chosen_folder_behind_a_link(wine, display, artifacts, app_dir, runtime_server):
    # The launcher makes the install folder itself to learn whether the user
    # can write it: a link on the way is refused there, before any copy
    # starts, and nothing is made behind it.
    remove_runtimes(wine)
    target = wine.unix_path(TARGETS + "\\chosen")
    (target / "keep").mkdir(parents=True)
    (target / "keep" / "file.txt").write_text("precious")
    link = L.make_link(wine.unix_path(BASE + "\\Linked"), target)
    before, _ = L.tree_digest(target)
    archive = runtime_archive(artifacts / "runtime.zip")
    jar = make_jar(artifacts / "app.jar")
    run = FirstRun(wine, display, app_dir, artifacts, runtime_server, jar, archive=archive)
    try:
        texts, status = run.refused_in_a_box(BASE + "\\Linked")
    finally:
        run.kill()
    log = run.log()
    print("log:\n" + "\n".join(log[-8:]))
    assert status == 1
    assert texts == ["The Java runtime cannot be installed in\r\n%s\\Linked\\Bracken\\\r\nbecause a folder on its path "
                     "is a link (a junction or a symbolic link).\r\nPlease start the program again and choose another "
                     "folder." % BASE]
    assert "%s\\Linked is a link (reparse point) and is not followed!" % BASE in log
    assert L.tree_digest(target)[0] == before
    assert link.is_symlink()
    assert not run.inst_log_path.exists()
    assert runtime_server.requests == []


# --- the log -------------------------------------------------------------------------

@pytest.mark.parametrize("where", ["program-folder", "log-file"])
def test_installer_log_goes_beside_the_runtime_when_the_programs_folder_holds_a_link(wine, display, artifacts,
                                                                                      app_dir, runtime_server, where):
    folder = BASE + "\\log-" + where + "\\Bracken\\"
    real = app_dir / "real"
    real.mkdir()
    victim = wine.unix_path(TARGETS + "\\victim.txt")
    victim.parent.mkdir(parents=True)
    victim.write_text("an important file\n")
    before, _ = L.tree_digest(victim.parent)
    exe = harness.pack(real / "Numo.exe", example_host=runtime_server.host,
                       extra_args=["--sha256-64", runtime_server.digest, "--sha256-32", runtime_server.digest])
    if where == "program-folder":
        # The program is started as <app>\linked\Numo.exe, the folder a link
        # to where the program lies. Windows reports that path for the
        # program, and the log goes beside the runtime. Wine: the path it
        # reports (GetModuleFileNameW) is the one the link leads to, a plain
        # folder, so there the log lies beside the real program, reached
        # through no link.
        L.make_link(app_dir / "linked", real)
        argv0 = wine.c_path(app_dir) + "\\linked\\Numo.exe"
        exe = app_dir / "linked" / "Numo.exe"
        log_beside_program = real / "quill_inst_log.txt"
    else:
        # The program's folder is plain, but its log's name is a link to a
        # file elsewhere.
        L.make_link(real / "quill_inst_log.txt", victim)
        argv0 = wine.c_path(real) + "\\Numo.exe"
        log_beside_program = None
    # The UI driver reads the window; argv0run gives the program that first
    # argument (its own command line is not quoted, so the folder has no blank).
    folder = folder.replace(" ", "_")
    proc = wine.start([harness.FIXTURES / "argv0run.exe", wine.c_path(exe), argv0, "_installJRE_", folder],
                      stdout_path=artifacts / "stdout.txt")
    log_path = wine.unix_path(folder + "quill_inst_log.txt")
    if where == "program-folder":
        log_path = log_beside_program  # Wine (see above)
    try:
        harness.wait_for(lambda: log_path.exists(), timeout=60, what="the log beside the runtime")
        harness.wait_for(lambda: "Success." in harness.read_log(log_path), timeout=60, what="the unpacking")
        # Launch is offered once the runtime is recorded.
        harness.wait_for(lambda: harness.uidriver(wine, "click", "--class", S.WINDOW_CLASS, "--button",
                                                  "Launch Numo")[0] == 0, timeout=30, what="Launch")
        code = proc.wait(timeout=60)
    finally:
        if proc.poll() is None:
            proc.kill()
    lines = harness.read_log(log_path)
    print("log beside the runtime:\n" + "\n".join(lines))
    assert code == 0
    # The first line says where the log is and why; the second is the start line.
    program_dir = argv0[:argv0.rindex("\\") + 1]
    if log_path == log_beside_program:
        assert lines[0] == "Output redirected to %s\\quill_inst_log.txt" % wine.c_path(real), lines[0]
    else:
        assert lines[0] == ("Output redirected to %squill_inst_log.txt (%squill_inst_log.txt is reached through a link, "
                            "which is not followed)" % (folder, program_dir)), lines[0]
    assert lines[1].startswith("Quill launcher "), lines[1]
    assert lines[2] == "Running in installer mode."
    assert "Success." in lines and lines[-2] == "main() returning with exit code 0"
    assert (wine.unix_path(folder) / "jre" / "bin" / "javaw.exe").read_bytes() == STANDIN_JAVAW
    assert L.tree_digest(victim.parent)[0] == before, "the file behind the link changed"
    if log_path == log_beside_program:
        assert (app_dir / "linked").is_symlink()
    elif log_beside_program is not None:
        assert not log_beside_program.exists(), "a log was written through the link"
    else:
        assert (real / "quill_inst_log.txt").is_symlink()


def test_launcher_log_is_not_written_through_a_link(wine, app_dir):
    # Launcher mode opens its log the same way; with a link in the log's
    # place the log goes to the user's own application data instead, and the
    # file behind the link is left as it was.
    harness.install_standin(wine, "C:\\Quill Link Cases\\jre8")
    wine.reg_add("HKEY_LOCAL_MACHINE\\SOFTWARE\\JavaSoft\\Java Runtime Environment\\11.0", "JavaHome",
                 "C:\\Quill Link Cases\\jre8", view=64)
    victim = wine.unix_path(TARGETS + "\\victim.txt")
    victim.parent.mkdir(parents=True)
    victim.write_text("an important file\n")
    before, _ = L.tree_digest(victim.parent)
    local = wine.run(["cmd", "/c", "echo", "%LOCALAPPDATA%"]).stdout.decode("cp1252").strip()
    fallback = local + "\\Numo\\quill_log.txt"
    L.remove(wine.unix_path(fallback).parent)
    exe = harness.pack(app_dir / "Numo.exe", example_host="127.0.0.9")
    L.make_link(app_dir / "quill_log.txt", victim)
    out = app_dir / "stdout.txt"
    result = wine.run([exe], cwd=app_dir, stdout_path=out)
    lines = [line for line in harness.read_log(wine.unix_path(fallback)) if line]
    print("\n".join(lines[:3] + lines[-2:]))
    L.remove(wine.unix_path(fallback).parent)
    assert result.returncode == 0
    assert L.tree_digest(victim.parent)[0] == before
    assert (app_dir / "quill_log.txt").is_symlink()
    assert out.read_bytes() == b""
    assert lines[0] == ("Output redirected to %s (%s\\quill_log.txt is reached through a link, which is not "
                        "followed)" % (fallback, wine.c_path(app_dir)))
    assert lines[2] == "Running in launcher mode."
    assert lines[-1] == "main() returning with exit code 0"
