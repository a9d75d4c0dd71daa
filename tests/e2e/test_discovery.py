"""Runtime discovery end to end: the version probe against the stand-in runtime
and the search sources (registry views, environment variables) in a prefix,
through the jredriver test program."""
import re

import pytest

import harness
from discovery_support import disc32, disc64, fresh_root, probe, search  # noqa: F401 (fixtures)

ORACLE_8 = (b'java version "1.8.0_251"\n'
            b'Java(TM) SE Runtime Environment (build 1.8.0_251-b08)\n'
            b'Java HotSpot(TM) Client VM (build 25.251-b08, mixed mode)\n')
OPENJDK_11 = (b'openjdk version "11.0.2" 2019-01-15\n'
              b'OpenJDK Runtime Environment 18.9 (build 11.0.2+9)\n'
              b'OpenJDK 64-Bit Server VM 18.9 (build 11.0.2+9, mixed mode)\n')
KILLED_RUNNING = "    Killed the child process (exit code 259)"
# A child that has printed everything may have ended by the time it is ended.
KILLED = re.compile(r"    Killed the child process \(exit code (0|259)\)")


# --- the version probe ---------------------------------------------------------

# (name, stand-in settings, expected version or None, lines the log must hold in
# this order, whether javaw must have been started)
PROBE_CASES = [
    ("file_with_line_break", dict(java_version=b"1.8.0_251\n"), (1, 8, 0, 251),
     ['    java_version file says "1.8.0_251', '"', "    version parsed to 1.8.0_251"], False),
    ("file_without_line_break", dict(java_version=b"1.8"), (1, 8, 0, 0),
     ['    java_version file says "1.8"', "    version parsed to 1.8"], False),
    ("file_single_number", dict(java_version=b"17"), (17, 0, 0, 0),
     ['    java_version file says "17"', "    version parsed to 17"], False),
    ("file_over_127_bytes", dict(java_version=b"11.0.2" + b" " * 121 + b"TAIL"), (11, 0, 2, 0),
     ['    java_version file says "11.0.2' + " " * 121 + '"', "    version parsed to 11.0.2"], False),
    # A character straddling the 127 bytes is left out whole, not cut in two.
    ("file_cut_before_a_character", dict(java_version=b"11.0.2" + b" " * 120 + "\u00e9".encode() + b"TAIL"),
     (11, 0, 2, 0), ['    java_version file says "11.0.2' + " " * 120 + '"', "    version parsed to 11.0.2"], False),
    ("file_1_8_line_break_runs_javaw", dict(java_version=b"1.8\n", version_output=OPENJDK_11), (11, 0, 2, 0),
     ['    java_version file says "1.8', '"',
      "    Could not be parsed, running java -versionopenjdk version \"11.0.2\" 2019-01-15"], True),
    ("file_unparsable_runs_javaw", dict(java_version=b"MSI", version_output=ORACLE_8), (1, 8, 0, 251),
     ['    java_version file says "MSI"', '    Could not be parsed, running java -versionjava version "1.8.0_251"'],
     True),
    ("oracle_output", dict(version_output=ORACLE_8), (1, 8, 0, 251),
     ['java version "1.8.0_251"', "Java(TM) SE Runtime Environment (build 1.8.0_251-b08)",
      "Java HotSpot(TM) Client VM (build 25.251-b08, mixed mode)", "", "    version 1.8.0_251"], True),
    ("openjdk_output_on_stdout", dict(version_output=OPENJDK_11, version_stream="stdout"), (11, 0, 2, 0),
     ['openjdk version "11.0.2" 2019-01-15', "OpenJDK Runtime Environment 18.9 (build 11.0.2+9)",
      "OpenJDK 64-Bit Server VM 18.9 (build 11.0.2+9, mixed mode)", "", "    version 11.0.2"], True),
    ("openjdk_21_single_number", dict(version_output=b'openjdk version "21" 2023-09-19\n'), (21, 0, 0, 0),
     ['openjdk version "21" 2023-09-19', "", "    version 21"], True),
    ("split_inside_prefix", dict(version_pieces=[b"java ver", 100, b'sion "1.8.0_251"\n']), (1, 8, 0, 251),
     ['java version "1.8.0_251"', "", "    version 1.8.0_251"], True),
    ("split_inside_version", dict(version_pieces=[b'java version "1.8.0', 100, b'_251"\n']), (1, 8, 0, 251),
     ['java version "1.8.0_251"', "", "    version 1.8.0_251"], True),
    ("split_everywhere", dict(version_pieces=[b"java", 100, b" ", 100, b'version "11', 100, b".0.2", 100, b'"\n']),
     (11, 0, 2, 0), ['java version "11.0.2"', "", "    version 11.0.2"], True),
    # Lines a JVM prints of its own before the version line are passed over:
    # "Picked up" (a _JAVA_OPTIONS or JAVA_TOOL_OPTIONS variable is set) and
    # VM warnings (the real runtime under Wine prints two at every start).
    ("picked_up_first_line",
     dict(version_output=b'Picked up _JAVA_OPTIONS: -Xmx512m\njava version "1.8.0_251"\n'), (1, 8, 0, 251),
     ["Picked up _JAVA_OPTIONS: -Xmx512m", 'java version "1.8.0_251"', "", "    version 1.8.0_251"], True),
    ("vm_warnings_first", dict(version_pieces=[
        b"OpenJDK 64-Bit Server VM warning: Attempt to query job object information failed: Invalid parameter\n"
        b"OpenJDK 64-Bit Server VM warning: Attempt to get process group affinity failed: Call ", 100,
        b'not implemented\nopenjdk version "21.0.13.1" 2026-11-17 LTS\n']), (21, 0, 13, 0),
     ["OpenJDK 64-Bit Server VM warning: Attempt to get process group affinity failed: Call not implemented",
      'openjdk version "21.0.13.1" 2026-11-17 LTS', "", "    version 21.0.13.1"], True),
    ("long_notice_line", dict(version_output=b"Picked up JAVA_TOOL_OPTIONS: " + b"-Dx=1 " * 60 +
                              b'\njava version "1.8.0_251"\n'), (1, 8, 0, 251), ["", "    version 1.8.0_251"], True),
    ("other_first_line_is_a_mismatch",
     dict(version_output=b'Error: could not open jvm.cfg\njava version "1.8.0_251"\n'), None,
     ["Error: could not open jvm.cfg", 'java version "1.8.0_251"', "",
      "    Invalid Java version output (mismatch).", KILLED], True),
    ("mismatch_at_the_end_of_the_output", dict(version_output=b"Error occurred during initialization"), None,
     ["Error occurred during initialization", "    Invalid Java version output (mismatch)."], True),
    ("two_blanks", dict(version_output=b'java  version "1.8.0_251"\n'), None,
     ['java  version "1.8.0_251"', "", "    Invalid Java version output (mismatch).", KILLED], True),
    ("version_63_characters", dict(version_output=b'java version "1.8.0_' + b"1" * 57 + b'"\n'), (1, 8, 0, 2147483647),
     ["", "    version 1.8.0_" + "1" * 57], True),
    ("version_64_characters", dict(version_output=b'java version "1.8.0_' + b"1" * 58 + b'"\n'), None,
     ["", "    Invalid Java version output (too long).", KILLED], True),
    ("mangled_version", dict(version_output=b'java version "21-ea"\n'), None,
     ['java version "21-ea"', "", "    Invalid Java version output (mangled)."], True),
    ("silence", dict(version_never=1), None,
     ["", "    Invalid Java version output (timeout).", KILLED_RUNNING,
      "    Joined the timed out pipe reader thread(return code 0)"], True),
    # The stream has no line break: the log line of the bound ends the x's line.
    ("endless_stream_bounded", dict(version_endless=1), None,
     [re.compile("x{65536,}"), "    Invalid Java version output (over 64 KiB).", KILLED_RUNNING], True),
]


@pytest.mark.parametrize("name,settings,version,lines,started", PROBE_CASES, ids=[c[0] for c in PROBE_CASES])
def test_probe(wine64, name, settings, version, lines, started):
    home = fresh_root(wine64, "probe") + "\\" + name
    bin_dir = harness.install_standin(wine64, home, **settings)
    found = probe(wine64, home + "\\bin")
    assert found.log[0] == "  Unidentified JRE %s\\bin, Checking version:" % home, found
    assert found.has_lines(lines), found
    starts = harness.standin_starts(bin_dir)
    assert len(starts) == (1 if started else 0), (starts, found)
    if started:
        assert starts[0] == '"%s\\bin\\javaw" -version' % home, starts
    if version is None:
        assert found.probes == [(home + "\\bin", 0)] and found.entries == [], found
    else:
        assert found.probes == [(home + "\\bin", 1)], found
        assert found.entries == [version + (home + "\\bin",)], found
    if "mangled" in name or version is not None:
        # A child that delivered its version is neither waited for nor ended.
        assert not any(line.startswith("    Killed") for line in found.log), found


def test_probe_child_that_exits_at_once(wine64):
    home = fresh_root(wine64, "probe") + "\\exits"
    harness.install_standin(wine64, home, version_output=b"")
    found = probe(wine64, home + "\\bin")
    # Once the child is gone the pipe is broken: a failed read on Windows. Its
    # end is reported either as a read error or as an empty read.
    assert (found.has_lines(["", "    Invalid Java version output (read error)."])
            or found.has_lines(["", "    Invalid Java version output (end of stream)."])), found
    # The child has exited already, so ending it either fails or reports its code.
    assert (found.has_lines(["    Failed to kill the child process..."])
            or found.has_lines(["    Killed the child process (exit code 0)"])), found
    assert found.entries == [], found


def test_probe_bounded_in_time(wine64):
    """A runtime that keeps printing without a blank, each piece well within
    the time limit of one read, is given up after 15 seconds in all."""
    home = fresh_root(wine64, "probe") + "\\trickle"
    pieces = []
    for _ in range(200):
        pieces += [b"x", 100]
    harness.install_standin(wine64, home, version_pieces=pieces[:-1])
    found = probe(wine64, home + "\\bin")
    # About one x per 100 ms until the bound.
    assert found.has_lines([re.compile("x{100,160}"), "    Invalid Java version output (over 15 seconds).", KILLED_RUNNING]), found
    assert 14.5 < found.seconds < 19.0, found
    assert found.entries == [], found


def test_probe_gives_up_a_reader_it_cannot_join(wine64):
    """The child ends but something it started keeps the pipe open: the reader
    stays blocked. The probe gives it up (its record is kept) and the next
    probe works as usual."""
    root = fresh_root(wine64, "probe")
    stuck = root + "\\stuck"
    harness.install_standin(wine64, stuck, version_never=1, version_child_ms=14000)
    good = root + "\\good"
    harness.install_standin(wine64, good, version_output=ORACLE_8)
    found = probe(wine64, stuck + "\\bin", good + "\\bin")
    assert found.has_lines(["", "    Invalid Java version output (timeout).", KILLED_RUNNING,
                            "    Failed to join the timed out pipe reader thread!",
                            "    Leaving the pipe reader thread running; its record stays allocated"]), found
    assert found.probes == [(stuck + "\\bin", 0), (good + "\\bin", 1)], found
    assert [e[4] for e in found.entries] == [good + "\\bin"], found
    # The silent child's first read waits its 10 s; the stuck reader costs
    # only the short wait after the kill.
    assert found.seconds < 13.5, found


def test_probe_same_folder_twice_keeps_one_entry(wine64):
    home = fresh_root(wine64, "probe") + "\\twice"
    harness.install_standin(wine64, home, java_version=b"1.8.0_251")
    found = probe(wine64, home + "\\bin", home + "\\bin")
    assert found.probes == [(home + "\\bin", 1), (home + "\\bin", 0)], found
    assert found.log.count("    version parsed to 1.8.0_251") == 2, found
    assert len(found.entries) == 1, found


# --- the search sources ---------------------------------------------------------

JRE_KEY = "SOFTWARE\\JavaSoft\\Java Runtime Environment"
JDK_KEY = "SOFTWARE\\JavaSoft\\Java Development Kit"
# Each search of a key names the registry view it reads.
V64, V32 = " (64-bit view)", " (32-bit view)"
HKCU = "HKEY_CURRENT_USER"
HKLM = "HKEY_LOCAL_MACHINE"


def reg_text(entries):
    """.reg text for (root, key path, subkey, JavaHome or None) entries."""
    text = ""
    for root, key, subkey, home in entries:
        text += "[%s\\%s\\%s]\n" % (root, key, subkey)
        if home is not None:
            text += '"JavaHome"="%s"\n' % home.replace("\\", "\\\\")
        text += "\n"
    return text


def searching_lines(root, key):
    return ["Searching %s\\%s%s" % (root, key, view) for view in (V64, V32)]


def test_registry_views_and_roots_each_found_once(disc64):
    root = fresh_root(disc64, "reg")
    homes = {name: root + "\\" + name for name in ("hklm64", "hklm32", "hkcu", "both")}
    for home in homes.values():
        harness.install_standin(disc64, home)
    disc64.reg_import(reg_text([(HKLM, JRE_KEY, "1.8.0_251", homes["hklm64"]),
                                (HKLM, JDK_KEY, "1.7.0_80", homes["both"]),
                                (HKCU, JRE_KEY, "1.6.0_45", homes["hkcu"])]), view=64)
    disc64.reg_import(reg_text([(HKLM, JDK_KEY, "11.0.2", homes["hklm32"]),
                                (HKLM, JDK_KEY, "1.7.0_81", homes["both"])]), view=32)
    found = search(disc64)
    got = sorted((e[4],) + e[:4] for e in found.entries)
    assert got == sorted([(homes["hklm64"] + "\\bin", 1, 8, 0, 251), (homes["hklm32"] + "\\bin", 11, 0, 2, 0),
                          (homes["hkcu"] + "\\bin", 1, 6, 0, 45), (homes["both"] + "\\bin", 1, 7, 0, 81)]), found
    # HKEY_CURRENT_USER\SOFTWARE is one key in both views: read twice, merged.
    assert found.has_lines(["Searching HKEY_CURRENT_USER\\" + JRE_KEY + V64,
                            "  Found JRE: %s\\bin" % homes["hkcu"], "    version 1.6.0_45", "    32-bit",
                            "Searching HKEY_CURRENT_USER\\" + JRE_KEY + V32,
                            "  Found JRE: %s\\bin" % homes["hkcu"], "    version 1.6.0_45", "    32-bit",
                            "  Not a JRE: HKEY_CURRENT_USER\\%s\\1.6.0_45\\" % JRE_KEY]), found
    # HKEY_LOCAL_MACHINE\SOFTWARE has two views: each runtime is in one of them.
    assert found.has_lines(["Searching HKEY_LOCAL_MACHINE\\" + JRE_KEY + V64,
                            "  Found JRE: %s\\bin" % homes["hklm64"], "    version 1.8.0_251", "    32-bit",
                            "Searching HKEY_LOCAL_MACHINE\\" + JRE_KEY + V32,
                            "Searching HKEY_LOCAL_MACHINE\\" + JDK_KEY + V64,
                            "  Found JRE: %s\\bin" % homes["both"], "    version 1.7.0_80", "    32-bit",
                            "Searching HKEY_LOCAL_MACHINE\\" + JDK_KEY + V32]), found
    # The 32-bit view's find of the same folder raises its version.
    assert found.has_lines(["  Found JRE: %s\\bin" % homes["both"], "    version 1.7.0_81", "    32-bit",
                            "  Not a JRE: HKEY_LOCAL_MACHINE\\%s\\1.7.0_81\\" % JDK_KEY]), found


def test_registry_subkey_names_and_values(disc64):
    root = fresh_root(disc64, "names")
    for name in ("msi", "seventeen", "slash", "eight", "binary"):
        harness.install_standin(disc64, root + "\\" + name)
    disc64.reg_import(reg_text([
        (HKLM, JRE_KEY, "MSI", root + "\\msi"),
        (HKLM, JRE_KEY, "17", root + "\\seventeen"),
        (HKLM, JRE_KEY, "1.8", None),
        (HKLM, JRE_KEY, "1.8.0_251", root + "\\eight"),
        (HKLM, JRE_KEY, "1.7", root + "\\nothing_here"),
        (HKLM, JDK_KEY, "1.6.0_45", root + "\\slash\\"),
    ]), view=64)
    # The value's type is not examined: binary data without a terminator is
    # read as the folder's name, and the "\bin" appended after it must fit.
    binary = ",".join("%02x" % b for b in (root + "\\binary").encode())
    disc64.reg_import('[%s\\%s\\1.5.0_22]\n"JavaHome"=hex:%s\n' % (HKLM, JRE_KEY, binary), view=64)
    found = search(disc64)
    log = found.log
    assert "  Not a JRE: HKEY_LOCAL_MACHINE\\%s\\MSI\\" % JRE_KEY in log, found
    assert "  Not a JRE: HKEY_LOCAL_MACHINE\\%s\\1.8\\" % JRE_KEY in log, found
    assert "  Not a JRE: HKEY_LOCAL_MACHINE\\%s\\1.7\\" % JRE_KEY in log, found
    # A one-number key name is the first release of that line.
    assert found.has_lines(["  Found JRE: %s\\seventeen\\bin" % root, "    version 17"]), found
    # A JavaHome ending in a backslash gives a doubled backslash before bin.
    assert found.has_lines(["  Found JRE: %s\\slash\\\\bin" % root, "    version 1.6.0_45"]), found
    assert found.has_lines(["  Found JRE: %s\\binary\\bin" % root, "    version 1.5.0_22"]), found
    assert sorted(e[4] for e in found.entries) == sorted(
        [root + "\\seventeen\\bin", root + "\\eight\\bin", root + "\\slash\\\\bin", root + "\\binary\\bin"]), found


def test_registry_32bit_windows_finds_each_runtime_twice(disc32):
    root = fresh_root(disc32, "reg32")
    harness.install_standin(disc32, root + "\\jre8")
    harness.install_standin(disc32, root + "\\jdk11")
    disc32.reg_import(reg_text([(HKLM, JRE_KEY, "1.8.0_251", root + "\\jre8"),
                                (HKLM, JDK_KEY, "11.0.2", root + "\\jdk11")]))
    found = search(disc32)
    for key, subkey, folder, version in ((JRE_KEY, "1.8.0_251", root + "\\jre8\\bin", "1.8.0_251"),
                                         (JDK_KEY, "11.0.2", root + "\\jdk11\\bin", "11.0.2")):
        assert found.has_lines(["Searching HKEY_LOCAL_MACHINE\\" + key + V64,
                                "  Found JRE: " + folder, "    version " + version, "    32-bit",
                                "Searching HKEY_LOCAL_MACHINE\\" + key + V32,
                                "  Found JRE: " + folder, "    version " + version, "    32-bit",
                                "  Not a JRE: HKEY_LOCAL_MACHINE\\%s\\%s\\" % (key, subkey)]), found
    assert found.summary() == ["JRE version 11.0.2 (32-bit) at %s\\jdk11\\bin" % root,
                               "JRE version 1.8.0_251 (32-bit) at %s\\jre8\\bin" % root], found


def test_path_value_with_empty_elements_quotes_and_trailing_backslash(disc64):
    root = fresh_root(disc64, "path")
    for name in ("jdk", "other", "quoted"):
        harness.install_standin(disc64, root + "\\" + name, java_version=b"1.8.0_251")
    value = ';;%s\\jdk\\bin\\;%s\\other\\bin;"%s\\quoted\\bin";' % (root, root, root)
    found = search(disc64, sets=["PATH=" + value])
    assert found.has_lines(["Searching PATH", "Value: " + value,
                            "  Unidentified JRE %s\\jdk\\bin, Checking version:" % root]), found
    probed = [line for line in found.log if line.startswith("  Unidentified JRE")]
    assert probed == ["  Unidentified JRE %s\\jdk\\bin, Checking version:" % root,
                      "  Unidentified JRE %s\\other\\bin, Checking version:" % root], found
    assert sorted(e[4] for e in found.entries) == [root + "\\jdk\\bin", root + "\\other\\bin"], found


def test_path_from_the_real_environment(disc64):
    """Wine builds PATH from WINEPATH and the registry's system path."""
    root = fresh_root(disc64, "winepath")
    harness.install_standin(disc64, root + "\\jre", java_version=b"1.8.0_251")
    found = search(disc64, env={"WINEPATH": root + "\\jre\\bin"})
    value = [line for line in found.log if line.startswith("Value: ")]
    assert value and value[0].startswith("Value: %s\\jre\\bin;" % root), found
    assert [e[4] for e in found.entries] == [root + "\\jre\\bin"], found


def test_home_variables(disc64):
    root = fresh_root(disc64, "home")
    for name in ("jre", "jrepath", "jdkpath", "a", "b", "listed"):
        harness.install_standin(disc64, root + "\\" + name, java_version=b"11.0.2")
    env = {"JAVA_HOME": root + "\\jre\\", "JRE_PATH": root + "\\jrepath", "JDK_PATH": root + "\\a;" + root + "\\b",
           "QUILL_PATH": root + "\\listed\\bin;" + root + "\\jrepath\\bin"}
    found = search(disc64, env=env)
    assert found.has_lines(["Searching QUILL_PATH", "Value: " + env["QUILL_PATH"],
                            "  Unidentified JRE %s\\listed\\bin, Checking version:" % root]), found
    # JAVA_HOME with a trailing backslash: tested and recorded as <home>\bin.
    assert found.has_lines(["Searching JAVA_HOME",
                            "  Unidentified JRE %s\\jre\\bin, Checking version:" % root]), found
    # JRE_PATH names a folder that QUILL_PATH gave already: probed, merged.
    assert found.has_lines(["Searching JRE_PATH",
                            "  Unidentified JRE %s\\jrepath\\bin, Checking version:" % root]), found
    # Two folders in JDK_PATH are one folder that does not exist.
    assert found.has_lines(["Searching JDK_PATH", "Searching HKEY_CURRENT_USER\\SOFTWARE\\JavaSoft\\JDK" + V64]), found
    assert sorted(e[4] for e in found.entries) == sorted(
        [root + "\\listed\\bin", root + "\\jrepath\\bin", root + "\\jre\\bin"]), found


def test_registry_and_environment_find_merge_and_summary_is_sorted(disc64):
    root = fresh_root(disc64, "merge")
    harness.install_standin(disc64, root + "\\shared", java_version=b"1.8.0_251")
    harness.install_standin(disc64, root + "\\old", java_version=b"1.6.0_45")
    harness.install_standin(disc64, root + "\\new", version_output=b'openjdk version "17.0.9" 2023-10-17\n')
    harness.install_standin(disc64, root + "\\mid")
    disc64.reg_import(reg_text([(HKLM, JRE_KEY, "1.8", root + "\\shared"),
                                (HKLM, JDK_KEY, "11.0.2", root + "\\mid")]), view=64)
    found = search(disc64, sets=["PATH=%s\\old\\bin;%s\\shared\\bin;%s\\new\\bin" % (root, root, root)])
    # The registry's 1.8 and the file's 1.8.0_251 for one folder: one entry.
    assert found.summary() == ["JRE version 17.0.9 (32-bit) at %s\\new\\bin" % root,
                               "JRE version 11.0.2 (32-bit) at %s\\mid\\bin" % root,
                               "JRE version 1.8.0_251 (32-bit) at %s\\shared\\bin" % root,
                               "JRE version 1.6.0_45 (32-bit) at %s\\old\\bin" % root], found
    assert found.has_lines(["", "Sorting (highest first)", "", "Summary:"]), found


def test_no_runtimes_says_so_in_place_of_a_summary(disc64):
    found = search(disc64)
    assert found.log[-5:] == ["", "Sorting (highest first)", "", "No runtime found.", ""], found
    assert found.summary() == [], found
    assert found.count == 0, found
