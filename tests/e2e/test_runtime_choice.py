"""Runtime choice end to end: a runtime shipped beside the launcher (rtdir),
the order and filter rtpref puts on runtimes by their bitness on 64-bit and
32-bit Windows, ARM64 runtimes on Windows that is not ARM64, and the
publisher's own "No JRE found" box (nojre, nojreurl) with the address it opens
in the user's browser.
Wine runs on x86-64 only and emulates no ARM64 Windows: an ARM64 runtime here
is a real ARM64 program that nothing can start (harness.arm64_program), and
the choices of ARM64 Windows are unit-tested (tests/unit/launcher)."""
import time
import types

import pytest

import harness
from discovery_support import disc64, fresh_root, search  # noqa: F401 (fixtures)
from launch_support import browser  # noqa: F401 (fixture)
from launch_support import JRE_KEY, Run, make_jar, pack_launcher, read_and_answer_box, register_runtime, run_launcher

NO_JRE = "No JRE found"
DIGEST = "ab" * 32  # well-formed, so that a download would be offered
JDK_KEY = "HKEY_LOCAL_MACHINE\\SOFTWARE\\JavaSoft\\Java Development Kit"


def release(version):
    return 'IMPLEMENTOR="Quill tests"\nJAVA_VERSION="%s"\nOS_ARCH="x86_64"\n' % version


def run_answering(prefix, display, exe, artifacts, button=None):
    """Runs exe to its end. With button, the "No JRE found" box must come: its
    texts and buttons are read and the button pressed. Returns (Run, texts,
    buttons)."""
    log = exe.parent / "quill_log.txt"
    if log.exists():
        log.unlink()
    proc = prefix.start([exe], cwd=exe.parent)
    texts = buttons = None
    try:
        if button:
            _, texts, buttons = read_and_answer_box(prefix, display, NO_JRE, artifacts / "box.png", button)
        status = proc.wait(timeout=90)
    finally:
        if proc.poll() is None:
            proc.kill()
    return Run(types.SimpleNamespace(returncode=status), log), texts, buttons


def passed_over(run):
    return sorted(line for line in run.lines if line.startswith("Passed over JRE "))


def summary(run):
    return [line for line in run.lines if line.startswith("JRE version ")]


# --- discovery: each find's bitness, the bundled source ---------------------------------

def not_a_program(bin_dir):
    (bin_dir / "javaw.exe").write_bytes(b"#!/bin/sh\nexec java \"$@\"\n")


def cut_program(bin_dir):
    data = (bin_dir / "javaw.exe").read_bytes()
    (bin_dir / "javaw.exe").write_bytes(data[:0x3c + 4])


def arm64_program(bin_dir):
    (bin_dir / "javaw.exe").write_bytes(harness.arm64_program())


# (id, stand-in build, a change to its javaw.exe or None, the machine the log
#  gives, the machine the list holds: 32, 64, 43620 for ARM64, 0 for unknown)
BITNESS_CASES = [
    ("i386", 32, None, "32-bit", 32),
    ("amd64", 64, None, "64-bit", 64),
    ("arm64", 64, arm64_program, "ARM64", 0xAA64),
    ("not_a_program", 32, not_a_program, "bitness unknown", 0),
    ("header_cut_short", 64, cut_program, "bitness unknown", 0),
]


@pytest.mark.parametrize("case", BITNESS_CASES, ids=[c[0] for c in BITNESS_CASES])
def test_each_find_names_its_bitness(disc64, case):
    name, bits, change, text, value = case
    home = fresh_root(disc64, "bits") + "\\" + name
    bin_dir = harness.install_standin(disc64, home, java_version=b"11.0.2", bits=bits)
    if change:
        change(bin_dir)
    found = search(disc64, sets=["PATH=" + home + "\\bin"])
    assert found.has_lines(["  Unidentified JRE %s\\bin, Checking version:" % home,
                            '    java_version file says "11.0.2"', "    version parsed to 11.0.2", "    " + text]), found
    assert found.summary() == ["JRE version 11.0.2 (%s) at %s\\bin" % (text, home)], found
    assert found.bits == [(value, 0)], found
    # The header is read, the runtime not started.
    assert harness.standin_starts(bin_dir) == [], harness.standin_starts(bin_dir)


def test_registry_find_names_its_bitness(disc64):
    root = fresh_root(disc64, "regbits")
    harness.install_standin(disc64, root + "\\x64", bits=64)
    disc64.reg_add("HKEY_LOCAL_MACHINE\\" + "SOFTWARE\\JavaSoft\\JDK\\17.0.9", "JavaHome", root + "\\x64", view=64)
    found = search(disc64)
    assert found.has_lines(["  Found JRE: %s\\x64\\bin" % root, "    version 17.0.9", "    64-bit"]), found
    assert found.bits == [(64, 0)], found


def test_bundled_source_comes_first_and_keeps_its_mark(disc64):
    root = fresh_root(disc64, "bundled")
    bundled = root + "\\app\\runtime"
    harness.install_standin(disc64, bundled, release=release("17.0.9"), bits=64)
    harness.install_standin(disc64, root + "\\installed", java_version=b"21.0.1")
    # The bundled folder found again through PATH merges into the bundled entry.
    found = search(disc64, sets=["PATH=%s\\installed\\bin;%s\\bin" % (root, bundled)], bundled=bundled + "\\bin")
    assert found.log[:5] == ["Searching the bundled runtime %s\\bin" % bundled,
                             "  Unidentified JRE %s\\bin, Checking version:" % bundled,
                             '    release file says "17.0.9"', "    version parsed to 17.0.9", "    64-bit"], found
    assert found.summary() == ["JRE version 21.0.1 (32-bit) at %s\\installed\\bin" % root,
                               "JRE version 17.0.9 (64-bit) at %s\\bin" % bundled], found
    assert found.bits == [(32, 0), (64, 1)], found


def test_bundled_folder_without_javaw(disc64):
    root = fresh_root(disc64, "nobundled")
    found = search(disc64, bundled=root + "\\runtime\\bin")
    assert found.log[:2] == ["Searching the bundled runtime %s\\runtime\\bin" % root,
                             "  No javaw.exe in %s\\runtime\\bin" % root], found
    assert found.entries == [], found


# --- the runtime beside the launcher ---------------------------------------------------

INSTALLED = "C:\\java\\installed"

# (id, the bundled stand-in's settings or None for no runtime folder, the
#  installed runtime (version, bits) or None, settings, which one runs
#  ("bundled", "installed" or None for the "No JRE found" box), the reasons
#  the log gives for those passed over)
BUNDLED_CASES = [
    ("fits_over_a_higher_installed_one", (dict(release=release("11.0.21"), bits=64), "11.0.21"), ("17.0.9", 64), {},
     "bundled", {"installed": "the bundled runtime comes first"}),
    ("below_the_range_the_installed_one_runs", (dict(release=release("1.7.0_80"), bits=64), "1.7.0_80"),
     ("17.0.9", 64), {}, "installed", {"bundled": "below the minimum 1.8"}),
    ("above_the_range_the_installed_one_runs", (dict(release=release("21.0.1"), bits=64), "21.0.1"),
     ("11.0.21", 64), {6: "17", 7: "0"}, "installed", {"bundled": "above the maximum 17.0"}),
    ("lower_installed_one_not_named", (dict(release=release("17.0.9"), bits=32), "17.0.9"), ("11.0.21", 64), {},
     "bundled", {}),
    ("bundled_only", (dict(release=release("11.0.21"), bits=32), "11.0.21"), ("17.0.9", 64), {19: "bundled"},
     "bundled", {"installed": "not the bundled runtime"}),
    ("bundled_only_out_of_range", (dict(release=release("1.7.0_80"), bits=64), "1.7.0_80"), ("17.0.9", 64),
     {19: "bundled"}, None, {"installed": "not the bundled runtime", "bundled": "below the minimum 1.8"}),
    ("bundled_only_missing", None, ("17.0.9", 64), {19: "bundled"}, None, {"installed": "not the bundled runtime"}),
    # Without a release file the probe asks the runtime itself.
    ("versioned_by_javaw", (dict(version_output=b'openjdk version "17.0.2" 2022-01-18\n', bits=64), "17.0.2"),
     ("11.0.21", 64), {}, "bundled", {}),
    # The probe's order: java_version, then release.
    ("java_version_file_first", (dict(java_version=b"11.0.2", release=release("1.7.0_80")), "11.0.2"), None, {},
     "bundled", {}),
    ("nested_folder_with_trailing_backslash", (dict(release=release("11.0.21")), "11.0.21"), ("17.0.9", 64),
     {18: "lib\\jre\\"}, "bundled", {"installed": "the bundled runtime comes first"}),
    ("bundled_32_bit_left_out_under_64", (dict(release=release("17.0.9"), bits=32), "17.0.9"), ("11.0.21", 64),
     {19: "64"}, "installed", {"bundled": "32-bit, but 64-bit is required"}),
]


@pytest.mark.parametrize("case", BUNDLED_CASES, ids=[c[0] for c in BUNDLED_CASES])
def test_bundled_runtime(wine64, app_dir, display, artifacts, case):
    name, bundled, installed, strings, runs, reasons = case
    strings = {18: "runtime", **strings}
    rtdir = strings[18].rstrip("\\")
    bundled_home = wine64.c_path(app_dir) + "\\" + rtdir
    bundled_bin = bundled_home + "\\bin"
    folders = {"bundled": bundled_bin}
    versions = {}
    if bundled is not None:
        settings, versions["bundled"] = bundled
        bin_dir = harness.install_standin(wine64, bundled_home, **settings)
    if installed is not None:
        register_runtime(wine64, installed[0], INSTALLED, view=installed[1], bits=installed[1])
        folders["installed"] = INSTALLED + "\\bin"
        versions["installed"] = installed[0]
    exe = pack_launcher(app_dir, "Bundled.exe", jar=make_jar(app_dir / "app.jar"), strings=strings)

    run, texts, _ = run_answering(wine64, display, exe, artifacts, button=None if runs else "OK")
    print(run)

    assert run.returncode == (0 if runs else 1), run
    assert "rtdir: " + strings[18] in run.lines, run
    assert "Searching the bundled runtime " + bundled_bin in run.lines, run
    if bundled is None:
        assert "  No javaw.exe in " + bundled_bin in run.lines, run
    else:
        start = run.lines.index("Searching the bundled runtime " + bundled_bin)
        assert run.lines[start + 1] == "  Unidentified JRE %s, Checking version:" % bundled_bin, run
        bits = "%d-bit" % settings.get("bits", 32)
        assert "JRE version %s (%s) at %s" % (versions["bundled"], bits, bundled_bin) in summary(run), run
        # A release or java_version file answers without starting the runtime.
        probes = [line for line in harness.standin_starts(bin_dir) if line.endswith(" -version")]
        assert probes == (['"%s\\javaw" -version' % bundled_bin] if "version_output" in settings else []), probes
        # The bundled runtime is the first source: its find comes before every other "Searching".
        assert run.lines[start + 2:].index("    " + bits) < run.lines[start + 2:].index(
            "Searching HKEY_CURRENT_USER\\SOFTWARE\\JavaSoft\\Java Runtime Environment (64-bit view)"), run
    want = sorted("Passed over JRE %s at %s: %s" % (versions[who], folders[who], why) for who, why in reasons.items())
    assert passed_over(run) == want, run
    if runs:
        assert run.standin().get("exe") == folders[runs] + "\\javaw.exe", run
    else:
        assert texts and texts[0].startswith("Numo requires a JRE version of at least 1.8,\r\n"), texts
        assert "No JRE available, exiting." in run.lines, run
        assert not any(line.startswith("STANDIN exe=") for line in run.lines), run


def test_bundled_only_offers_no_download(wine64, app_dir, display, artifacts):
    # A downloaded runtime would not be the bundled one: the box, not the consent.
    exe = pack_launcher(app_dir, "BundledDl.exe", jar=make_jar(app_dir / "app.jar"), example_host="127.0.0.9",
                        strings={18: "runtime", 19: "bundled", 17: DIGEST, 16: DIGEST})
    run, texts, buttons = run_answering(wine64, display, exe, artifacts, button="OK")
    assert run.returncode == 1, run
    assert buttons == ["OK"], buttons
    assert "Only the bundled runtime may run (rtpref bundled), so no download is offered." in run.lines, run
    assert not any("Requesting admin" in line for line in run.lines), run


@pytest.mark.parametrize("rtdir", ["..\\shared", "C:\\shared", "\\shared", "lib\\..\\..\\shared"])
def test_rtdir_outside_the_program_folder_is_not_searched(wine64, app_dir, rtdir):
    # A higher runtime waits in C:\shared (..\..\shared from the program): not searched.
    harness.install_standin(wine64, "C:\\apps\\shared", release=release("21.0.1"), bits=64)
    harness.install_standin(wine64, "C:\\shared", release=release("21.0.1"), bits=64)
    register_runtime(wine64, "11.0.21", INSTALLED, view=64, bits=64)
    # --string is the packer's raw form: it does not check.
    exe = pack_launcher(app_dir, "Outside.exe", jar=make_jar(app_dir / "app.jar"), strings={18: rtdir})
    run = run_launcher(wine64, exe)
    assert run.returncode == 0, run
    assert "rtdir: %s (not a folder inside the program's folder, so not searched)" % rtdir in run.lines, run
    assert not any(line.startswith("Searching the bundled runtime") for line in run.lines), run
    assert run.standin().get("exe") == INSTALLED + "\\bin\\javaw.exe", run


# --- rtpref and bitness on both Windows ---------------------------------------------------

# Two runtimes, one built for each machine: (version, bits) each.
PAIRS = {
    "equal": [("17.0.9", 32), ("17.0.9", 64)],
    "higher_32": [("17.0.9", 32), ("11.0.21", 64)],
    "higher_64": [("17.0.9", 64), ("11.0.21", 32)],
}

# (Windows, pair, rtpref (None: not set), the (version, bits) that runs, None
# for the "No JRE found" box, or "either" where both are equal under any).
# On 32-bit Windows a 64-bit runtime never runs.
SELECTION_TABLE = [
    (64, "equal", "any", "either"), (64, "equal", "64/32", ("17.0.9", 64)), (64, "equal", "64", ("17.0.9", 64)),
    (64, "equal", "32", ("17.0.9", 32)),
    (64, "higher_32", None, ("17.0.9", 32)), (64, "higher_32", "any", ("17.0.9", 32)),
    (64, "higher_32", "64/32", ("11.0.21", 64)), (64, "higher_32", "64", ("11.0.21", 64)),
    (64, "higher_32", "32", ("17.0.9", 32)),
    (64, "higher_64", "any", ("17.0.9", 64)), (64, "higher_64", "64/32", ("17.0.9", 64)),
    (64, "higher_64", "64", ("17.0.9", 64)), (64, "higher_64", "32", ("11.0.21", 32)),
    (32, "equal", "any", ("17.0.9", 32)), (32, "equal", "64/32", ("17.0.9", 32)), (32, "equal", "64", None),
    (32, "equal", "32", ("17.0.9", 32)),
    (32, "higher_32", "any", ("17.0.9", 32)), (32, "higher_32", "64/32", ("17.0.9", 32)),
    (32, "higher_32", "64", None), (32, "higher_32", "32", ("17.0.9", 32)),
    (32, "higher_64", None, ("11.0.21", 32)), (32, "higher_64", "any", ("11.0.21", 32)),
    (32, "higher_64", "64/32", ("11.0.21", 32)), (32, "higher_64", "64", None), (32, "higher_64", "32", ("11.0.21", 32)),
]


def selection_id(row):
    return "win%d-%s-%s" % (row[0], row[1], (row[2] or "unset").replace("/", "_"))


@pytest.mark.parametrize("row", SELECTION_TABLE, ids=[selection_id(r) for r in SELECTION_TABLE])
def test_selection_by_preference_and_bitness(request, display, artifacts, row):
    windows, pair, rtpref, expected = row
    prefix = request.getfixturevalue("wine%d" % windows)
    app = harness.fresh_app_dir(prefix, selection_id(row).replace("-", "_"))
    homes = {}
    for version, bits in PAIRS[pair]:
        home = "C:\\java\\choice_%d_%s" % (bits, version.replace(".", "_"))
        # Each runtime in the registry view its installer would use (a 32-bit
        # Windows has one view only), the 64-bit one as a JDK, so that equal
        # versions have keys of their own.
        harness.install_standin(prefix, home, bits=bits)
        key = JDK_KEY if bits == 64 else JRE_KEY
        prefix.reg_add(key + "\\" + version, "JavaHome", home, view=bits if windows == 64 else None)
        homes[(version, bits)] = home + "\\bin"
    strings = {} if rtpref is None else {19: rtpref}
    exe = pack_launcher(app, "Choice.exe", jar=make_jar(app / "app.jar"), strings=strings)

    run, texts, _ = run_answering(prefix, display, exe, artifacts, button=None if expected else "OK")
    print(run)

    assert "Process is running on %d bit windows." % windows in run.lines, run
    assert "rtpref: " + (rtpref or "any") in run.lines, run
    # Discovery names each runtime's bitness, read from its javaw.exe.
    for (version, bits), folder in homes.items():
        assert "JRE version %s (%d-bit) at %s" % (version, bits, folder) in summary(run), run
    if expected is None:
        assert run.returncode == 1, run
        assert texts and texts[0].startswith("Numo requires a JRE version of at least 1.8,\r\n"), texts
        reasons = passed_over(run)
        assert len(reasons) == 2, run
        assert any(line.endswith(": 64-bit, but this Windows is 32-bit") for line in reasons), reasons
        assert any(line.endswith(": 32-bit, but 64-bit is required") for line in reasons), reasons
        return
    assert run.returncode == 0, run
    report = run.standin()
    candidates = list(homes) if expected == "either" else [expected]
    ran = [key for key in candidates if report.get("exe") == homes[key] + "\\javaw.exe"]
    assert len(ran) == 1, (report.get("exe"), candidates, run)
    # The program that ran says which machine it was built for.
    assert report.get("bits") == str(ran[0][1]), (report, ran)


# --- an ARM64 runtime on x64 Windows --------------------------------------------------------

def test_arm64_runtime_is_found_and_never_chosen(wine64, app_dir, display, artifacts):
    # The ARM64 runtime has the highest version and sits in the 64-bit view,
    # as on ARM64 Windows; this Windows is x64, so the 32-bit one runs.
    arm = "C:\\java\\arm64_21"
    harness.install_arm64_runtime(wine64, arm)
    wine64.reg_add(JDK_KEY + "\\21.0.1", "JavaHome", arm, view=64)
    register_runtime(wine64, "11.0.21", INSTALLED, view=32, bits=32)
    for rtpref, runs in (("any", True), ("64/32", True), ("64", False), ("arm64", False)):
        exe = pack_launcher(app_dir, "Arm.exe", jar=make_jar(app_dir / "app.jar"), strings={19: rtpref})
        run, texts, _ = run_answering(wine64, display, exe, artifacts, button=None if runs else "OK")
        print(run)
        assert "Process is running on 64 bit windows." in run.lines, run
        assert "JRE version 21.0.1 (ARM64) at %s\\bin" % arm in summary(run), run
        assert "    ARM64" in run.lines, run
        reasons = passed_over(run)
        assert "Passed over JRE 21.0.1 at %s\\bin: ARM64, but this Windows is x64" % arm in reasons, (rtpref, run)
        if runs:
            assert run.returncode == 0, run
            assert run.standin().get("exe") == INSTALLED + "\\bin\\javaw.exe", run
        else:
            assert run.returncode == 1, run
            assert texts and texts[0].startswith("Numo requires a JRE version of at least 1.8,\r\n"), texts
            required = "ARM64" if rtpref == "arm64" else "64-bit"
            assert "Passed over JRE 11.0.21 at %s\\bin: 32-bit, but %s is required" % (INSTALLED, required) in reasons


def test_only_an_arm64_runtime_the_box_says_what_is_needed(wine64, app_dir, display, artifacts):
    arm = "C:\\java\\arm64_only"
    harness.install_arm64_runtime(wine64, arm)
    wine64.reg_add(JDK_KEY + "\\17.0.9", "JavaHome", arm, view=64)
    exe = pack_launcher(app_dir, "ArmOnly.exe", jar=make_jar(app_dir / "app.jar"))
    run, texts, buttons = run_answering(wine64, display, exe, artifacts, button="OK")
    print(run, texts)
    assert run.returncode == 1, run
    assert texts[0] == ("Numo requires a JRE version of at least 1.8,\r\n"
                        "but only an ARM64 one was found on your system, and a 64-bit or 32-bit one is needed.\r\n"
                        "Please download it here: \r\nhttps://www.java.com/download/"), texts
    assert passed_over(run) == ["Passed over JRE 17.0.9 at %s\\bin: ARM64, but this Windows is x64" % arm], run


# --- the publisher's "No JRE found" box ------------------------------------------------------

SUPPORT = "https://support.example.com/numo/java?from=launcher&v=2"
PART_TEXT = ("Numo requires a JRE version of at least 1.8,\r\nbut this was not found on your system.\r\n"
             "Please download it here: \r\n")


# (id, settings, the box's text, its buttons, the button pressed, whether the
#  browser opens the address, a line the log must hold)
BOX_CASES = [
    ("text_and_address_yes", {20: "Numo needs Java %s from Example Corp.\r\nOpen the support page?", 21: SUPPORT},
     "Numo needs Java at least 1.8 from Example Corp.\r\nOpen the support page?", ["&Yes", "&No"], "&Yes", True,
     "Opening " + SUPPORT),
    ("text_and_address_no", {20: "Numo needs Java %s. Open the support page?", 21: SUPPORT},
     "Numo needs Java at least 1.8. Open the support page?", ["&Yes", "&No"], "&No", False,
     "User chose not to open " + SUPPORT),
    ("text_with_range_and_percent", {6: "17", 7: "0", 20: "100%% sure: Numo needs Java %s (not %d)."},
     "100% sure: Numo needs Java between 1.8 and 17.0 (not %d).", ["OK"], "OK", False, "No JRE available, exiting."),
    ("address_only", {21: SUPPORT}, PART_TEXT + SUPPORT + "\r\n\r\nOpen this page now?", ["&Yes", "&No"], "&Yes",
     True, "Opening " + SUPPORT),
    ("neither", {}, PART_TEXT + "https://www.java.com/download/", ["OK"], "OK", False, "No JRE available, exiting."),
    ("address_not_a_web_address", {20: "Numo needs Java %s.", 21: "file:///C:/windows/notepad.exe"},
     "Numo needs Java at least 1.8.", ["OK"], "OK", False,
     "nojreurl: file:///C:/windows/notepad.exe (not an http:// or https:// address, so not offered)"),
]


@pytest.mark.parametrize("case", BOX_CASES, ids=[c[0] for c in BOX_CASES])
def test_no_jre_box_in_the_publishers_words(wine64, app_dir, display, artifacts, browser, case):
    name, strings, text, buttons, press, opens, line = case
    exe = pack_launcher(app_dir, "Words.exe", jar=make_jar(app_dir / "app.jar"), strings=strings)

    run, texts, got_buttons = run_answering(wine64, display, exe, artifacts, button=press)
    print(run)

    assert texts == [text], texts
    assert got_buttons == buttons, got_buttons
    assert run.returncode == 1, run
    assert line in run.lines, run
    assert run.lines[-3:-1] == ["No JRE available, exiting.", "main() returning with exit code 1"], run
    if opens:
        starts = harness.wait_for(lambda: harness.standin_starts(browser), timeout=30, what="the browser")
        assert starts == ['"C:\\browser\\bin\\javaw.exe" "%s"' % SUPPORT], starts
    else:
        # Long enough for a browser the shell had been asked to start.
        time.sleep(2)
        assert harness.standin_starts(browser) == [], harness.standin_starts(browser)
        assert not any(l.startswith("Opening ") for l in run.lines), run


@pytest.mark.parametrize("rtpref,found,needed", [("64", 32, 64), ("32", 64, 32)])
def test_no_jre_box_says_only_the_other_bitness_was_found(wine64, app_dir, display, artifacts, rtpref, found, needed):
    register_runtime(wine64, "17.0.9", "C:\\java\\other_bitness", view=found, bits=found)
    register_runtime(wine64, "1.7.0_80", "C:\\java\\too_old", view=needed, bits=needed)
    exe = pack_launcher(app_dir, "Other.exe", jar=make_jar(app_dir / "app.jar"), strings={19: rtpref})

    run, texts, buttons = run_answering(wine64, display, exe, artifacts, button="OK")

    assert texts == ["Numo requires a JRE version of at least 1.8,\r\nbut only a %d-bit one was found on your "
                     "system, and a %d-bit one is needed.\r\nPlease download it here: \r\n"
                     "https://www.java.com/download/" % (found, needed)], texts
    assert buttons == ["OK"], buttons
    assert passed_over(run) == sorted([
        "Passed over JRE 17.0.9 at C:\\java\\other_bitness\\bin: %d-bit, but %d-bit is required" % (found, needed),
        "Passed over JRE 1.7.0_80 at C:\\java\\too_old\\bin: below the minimum 1.8"]), run
    assert run.returncode == 1, run
