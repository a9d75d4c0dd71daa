"""Which install folders the runtime install accepts: installer mode checks its
command-line argument (anyone can start `App.exe _installJRE_ "<folder>"`, and
the user may give that copy administrator rights) before anything is
downloaded, and launcher mode checks the folder the user chose before it
starts the copy, saying in a box what is wrong.

Wine: a drive letter that the prefix maps to /proc is a RAM disk to Windows
programs (GetDriveType 6); Wine takes the network drive type from the file
system alone (its registry setting for it is not read here), so no network
drive can be made, and a "not a local fixed drive" case uses the RAM disk
instead."""
import os

import pytest

import harness
import installer_support as S
from first_run_support import FirstRun, make_jar, remove_runtimes, remove_tree, runtime_archive, start_line

RAM_DRIVE = "R"


@pytest.fixture
def ram_drive(wine64):
    """Drive R: of the prefix, mapped to /proc."""
    device = wine64.path / "dosdevices" / (RAM_DRIVE.lower() + ":")
    if os.path.lexists(device):
        os.unlink(device)
    os.symlink("/proc", device)
    yield RAM_DRIVE + ":\\"
    os.unlink(device)


NOT_ABSOLUTE = "it is not an absolute path on a drive (X:\\...)"
LONG = "C:\\" + "l" * 197 + "\\"  # 201 characters

# name: (folder argument, the reason of the log line "The install folder <folder> is refused: <reason>.")
REFUSED = {
    "empty": ("", NOT_ABSOLUTE),
    "relative": ("Bracken\\", NOT_ABSOLUTE),
    "drive-relative": ("C:Bracken\\", NOT_ABSOLUTE),
    "root-relative": ("\\Bracken\\", NOT_ABSOLUTE),
    "unc": ("\\\\server\\share\\Bracken\\", "it is a network (UNC) path"),
    "device-prefix-question-mark": ("\\\\?\\C:\\Bracken\\", "it has a device prefix (\\\\?\\ or \\\\.\\)"),
    "device-prefix-dot": ("\\\\.\\C:\\Bracken\\", "it has a device prefix (\\\\?\\ or \\\\.\\)"),
    "dot-dot-inside": ("C:\\Quill\\..\\Windows\\", "it has a . or .. component"),
    "dot-inside": ("C:\\Quill\\.\\Bracken\\", "it has a . or .. component"),
    "device-name": ("C:\\Quill\\NUL\\", "it names a device (NUL)"),
    "device-name-with-extension": ("C:\\Quill\\com1.txt\\", "it names a device (com1.txt)"),
    "second-colon": ("C:\\Quill\\Bracken:stream\\", "it holds a second colon"),
    "trailing-dot": ("C:\\Quill\\Bracken.\\", "it has a name ending in a dot or a blank (\"Bracken.\")"),
    "trailing-blank": ("C:\\Quill\\Bracken \\", "it has a name ending in a dot or a blank (\"Bracken \")"),
    "forward-slash": ("C:\\Quill/Bracken\\", "it holds a forward slash"),
    "wildcard": ("C:\\Quill\\Brack*\\", "it holds the character *, which names cannot hold"),
    "too-long": (LONG, "it is too long (201 characters, at most 200)"),
    "no-such-drive": ("Q:\\Bracken\\", "it is not on a local fixed drive (there is no drive Q:)"),
    "ram-disk": (RAM_DRIVE + ":\\Bracken\\", "it is not on a local fixed drive (%s: is a RAM disk)" % RAM_DRIVE),
}


@pytest.mark.parametrize("case", sorted(REFUSED))
def test_installer_mode_refuses_the_folder_before_anything_else(request, wine64, app_dir, runtime_server,
                                                                  case):
    folder, reason = REFUSED[case]
    if case == "ram-disk":
        request.getfixturevalue("ram_drive")
    exe = harness.pack(app_dir / "Numo.exe", example_host=runtime_server.host,
                       extra_args=["--sha256-64", runtime_server.digest, "--sha256-32", runtime_server.digest])
    result = wine64.run([exe, "_installJRE_", folder], cwd=app_dir, stdout_path=app_dir / "stdout.txt", timeout=60)
    lines = [line for line in harness.read_log(app_dir / "quill_inst_log.txt") if line]
    print("exit %d, log:\n%s" % (result.returncode, "\n".join(lines)))
    assert result.returncode == 1
    # Nothing but the refusal: no settings read, no window, no download.
    assert lines[1].startswith("Quill launcher "), lines[1]
    assert lines[2:] == ["Running in installer mode.", 'Installation path: "%s"' % folder,
                         "The install folder %s is refused: %s." % (folder, reason),
                         "main() returning with exit code 1"], lines
    assert runtime_server.requests == []
    assert not wine64.unix_path("C:\\Quill").exists()


def test_installer_mode_accepts_a_plain_folder(wine64, display, artifacts, app_dir, runtime_server):
    folder = "C:\\Quill Folder Cases\\Bracken\\"
    remove_tree(wine64, "C:\\Quill Folder Cases")
    run = S.Installer(wine64, display, artifacts, app_dir, runtime_server.host, folder=folder,
                      digest=runtime_server.digest)
    try:
        run.start()
        run.wait_status("JRE is ready!", timeout=60)
        run.click("Launch Numo")
        code = run.wait_exit()
    finally:
        run.kill()
        run.save_log()
    lines = run.log()
    remove_tree(wine64, "C:\\Quill Folder Cases")
    assert code == 0
    assert not any("is refused" in line for line in lines), lines
    assert "Success." in lines and len(runtime_server.requests) == 1


# --- the same rule for the folder the user picks in launcher mode ------------------------
#
# The browser hands back an absolute path on a drive, so relative, network
# (UNC) and device-prefixed folders cannot come from it; the rest can, through
# the folder chosen and the jdir setting joined to it. (Wine's browser lists
# the drives its mount manager knew when the prefix started, so the RAM disk
# made for one test does not show in it; the drive check is the same
# function as installer mode's, shown above.)
CHOSEN = "C:\\Quill Browser Cases"

# name: (folder chosen, jdir, the install folder, the reason)
BROWSER_REFUSED = {
    "dot-dot-inside": (CHOSEN, "\\..\\Bracken", CHOSEN + "\\..\\Bracken\\", "it has a . or .. component"),
    "device-name": (CHOSEN, "\\NUL", CHOSEN + "\\NUL\\", "it names a device (NUL)"),
    "second-colon": (CHOSEN, "\\Bracken:x", CHOSEN + "\\Bracken:x\\", "it holds a second colon"),
    "trailing-dot": (CHOSEN, "\\Bracken.", CHOSEN + "\\Bracken.\\",
                     "it has a name ending in a dot or a blank (\"Bracken.\")"),
    "trailing-blank": (CHOSEN, "\\Bracken ", CHOSEN + "\\Bracken \\",
                       "it has a name ending in a dot or a blank (\"Bracken \")"),
    "forward-slash": (CHOSEN, "\\Bracken/x", CHOSEN + "\\Bracken/x\\", "it holds a forward slash"),
    "too-long": (CHOSEN + "\\" + "l" * 180, "\\Bracken", CHOSEN + "\\" + "l" * 180 + "\\Bracken\\",
                 "it is too long (212 characters, at most 200)"),
}


@pytest.mark.parametrize("case", sorted(BROWSER_REFUSED))
def test_launcher_refuses_the_chosen_folder_in_a_box(wine64, display, artifacts, app_dir, runtime_server,
                                                     case):
    chosen, jdir, folder, reason = BROWSER_REFUSED[case]
    remove_tree(wine64, CHOSEN)
    wine64.unix_path(chosen).mkdir(parents=True)
    remove_runtimes(wine64)
    run = FirstRun(wine64, display, app_dir, artifacts, runtime_server, make_jar(artifacts / "app.jar"),
                   strings={12: jdir}, archive=runtime_archive(artifacts / "runtime.zip"))
    try:
        texts, status = run.refused_in_a_box(chosen)
    finally:
        run.kill()
        remove_tree(wine64, CHOSEN)
    log = run.log()
    print("log:\n" + "\n".join(log[-6:]))
    assert status == 1
    assert texts == ["The Java runtime cannot be installed in\r\n%s\r\nbecause %s.\r\n"
                     "Please start the program again and choose another folder." % (folder, reason)]
    assert "The install folder %s is refused: %s." % (folder, reason) in log
    assert start_line(log) is None
    assert not run.inst_log_path.exists(), "an installer copy was started"
    assert runtime_server.requests == []
