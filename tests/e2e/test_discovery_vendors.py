"""Runtime discovery of today's runtimes: Oracle's keys for Java 9 and later,
the OpenJDK vendors' registry layouts, Azul Zulu, and the release file of a
runtime home. Keys are written as each vendor's installer writes them."""
import pytest

import harness
from discovery_support import disc32, disc64, fresh_root, search  # noqa: F401 (fixtures)

HKCU = "HKEY_CURRENT_USER"
HKLM = "HKEY_LOCAL_MACHINE"


def reg_value(name, value):
    return '"%s"="%s"\n' % (name, value.replace("\\", "\\\\"))


def msi_keys(root, vendor, kind, version, jvm, home):
    """What the vendors' shared MSI layout writes for one runtime."""
    key = "%s\\SOFTWARE\\%s\\%s\\%s\\%s\\MSI" % (root, vendor, kind, version, jvm)
    return "[%s]\n%s%s\n" % (key, reg_value("Path", home + "\\"), reg_value("Main", "1"))


def install_home(prefix, home, release=None, **settings):
    """A stand-in runtime at home\\bin, with a release file when given."""
    return harness.install_standin(prefix, home, release=release, **settings)


def release_text(version):
    return ('IMPLEMENTOR="Vendor"\nIMPLEMENTOR_VERSION="Build-%s"\nJAVA_VERSION="%s"\n'
            'JAVA_VERSION_DATE="2023-10-17"\nMODULES="java.base java.desktop"\nOS_ARCH="x86_64"\n' % (version, version))


def msi_layout(name, view, root, home, vendor, kind, key_version, jvm, version):
    """A LAYOUTS row for a runtime of the vendors' shared MSI layout: searched
    below SOFTWARE\\<vendor>\\<kind>, its Path ends with a backslash, so the
    folder found ends with a doubled one before bin."""
    return (name, view, root, home, lambda h: msi_keys(root, vendor, kind, key_version, jvm, h),
            "SOFTWARE\\%s\\%s" % (vendor, kind), version, "\\\\bin")


# (name, view, root, home below C:\, .reg text maker, key searched, expected version text, folder suffix)
LAYOUTS = [
    ("oracle_jdk_21", 64, HKLM, "Program Files\\Java\\jdk-21",
     lambda h: "[%s\\SOFTWARE\\JavaSoft\\JDK]\n%s\n[%s\\SOFTWARE\\JavaSoft\\JDK\\21]\n%s%s\n" % (
         HKLM, reg_value("CurrentVersion", "21"), HKLM, reg_value("JavaHome", h), reg_value("MicroVersion", "0")),
     "SOFTWARE\\JavaSoft\\JDK", "21", "\\bin"),
    ("oracle_jre_10", 64, HKLM, "Program Files\\Java\\jre-10.0.2",
     lambda h: "[%s\\SOFTWARE\\JavaSoft\\JRE\\10.0.2]\n%s\n" % (HKLM, reg_value("JavaHome", h)),
     "SOFTWARE\\JavaSoft\\JRE", "10.0.2", "\\bin"),
    msi_layout("adoptium_jdk_x64", 64, HKLM, "Program Files\\Eclipse Adoptium\\jdk-17.0.9.9-hotspot",
               "Eclipse Adoptium", "JDK", "17.0.9.9", "hotspot", "17.0.9.9"),
    msi_layout("adoptium_jre_x86", 32, HKLM, "Program Files (x86)\\Eclipse Adoptium\\jre-11.0.21.9-hotspot",
               "Eclipse Adoptium", "JRE", "11.0.21.9", "hotspot", "11.0.21.9"),
    msi_layout("adoptium_8_per_user", 64, HKCU,
               "Users\\me\\AppData\\Local\\Programs\\Eclipse Adoptium\\jdk-8.0.392.8-hotspot",
               "Eclipse Adoptium", "JDK", "8.0.392.8", "hotspot", "1.8.0_392"),
    msi_layout("eclipse_foundation", 64, HKLM, "Program Files\\Eclipse Foundation\\jdk-16.0.2.7-hotspot",
               "Eclipse Foundation", "JDK", "16.0.2.7", "hotspot", "16.0.2.7"),
    msi_layout("adoptopenjdk_openj9", 64, HKLM, "Program Files\\AdoptOpenJDK\\jdk-11.0.11.9-openj9",
               "AdoptOpenJDK", "JDK", "11.0.11.9", "openj9", "11.0.11.9"),
    msi_layout("semeru", 64, HKLM, "Program Files\\Semeru\\jdk-17.0.8.7-openj9",
               "Semeru", "JDK", "17.0.8.7", "openj9", "17.0.8.7"),
    msi_layout("microsoft", 64, HKLM, "Program Files\\Microsoft\\jdk-17.0.9.8-hotspot",
               "Microsoft", "JDK", "17.0.9.8", "hotspot", "17.0.9.8"),
]


@pytest.mark.parametrize("name,view,root,home,keys,searched,version,suffix", LAYOUTS, ids=[c[0] for c in LAYOUTS])
def test_vendor_layout_alone(disc64, name, view, root, home, keys, searched, version, suffix):
    home = "C:\\" + home
    bin_dir = install_home(disc64, home)
    disc64.reg_import(keys(home), view=view)
    found = search(disc64)
    folder = home + suffix
    assert found.has_lines(["Searching %s\\%s (%d-bit view)" % (root, searched, view), "  Found JRE: " + folder,
                            "    version " + version]), found
    assert found.summary() == ["JRE version %s (32-bit) at %s" % (version, folder)], found
    assert harness.standin_starts(bin_dir) == [], found


def test_vendor_key_without_a_runtime_or_version(disc64):
    root = fresh_root(disc64, "novendor")
    install_home(disc64, root + "\\good")
    text = (msi_keys(HKLM, "Eclipse Adoptium", "JDK", "17.0.9.9", "hotspot", root + "\\missing")
            + msi_keys(HKLM, "Eclipse Adoptium", "JDK", "latest", "hotspot", root + "\\good")
            + "[%s\\SOFTWARE\\Eclipse Adoptium\\JDK\\21.0.1.12]\n\n" % HKLM
            + msi_keys(HKLM, "Eclipse Adoptium", "JDK", "11.0.2.9", "hotspot", root + "\\good"))
    disc64.reg_import(text, view=64)
    found = search(disc64)
    key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Eclipse Adoptium\\JDK"
    assert "  Not a JRE: %s\\17.0.9.9\\hotspot\\MSI\\" % key in found.log, found
    assert "  Not a JRE: %s\\latest\\" % key in found.log, found
    assert "  Not a JRE: %s\\21.0.1.12\\" % key in found.log, found
    assert found.summary() == ["JRE version 11.0.2.9 (32-bit) at %s\\good\\\\bin" % root], found


def test_zulu_takes_its_version_from_the_release_file(disc64):
    home = "C:\\Program Files\\Zulu\\zulu-17"
    bin_dir = install_home(disc64, home, release=release_text("17.0.9"))
    disc64.reg_import("[%s\\SOFTWARE\\Azul Systems\\Zulu\\zulu-17]\n%s%s\n" % (
        HKLM, reg_value("InstallationPath", home + "\\"), reg_value("CurrentVersion", "17.46.19")), view=64)
    found = search(disc64)
    folder = home + "\\\\bin"
    assert found.has_lines(["Searching HKEY_LOCAL_MACHINE\\SOFTWARE\\Azul Systems\\Zulu (64-bit view)",
                            "  Unidentified JRE %s, Checking version:" % folder,
                            '    release file says "17.0.9"', "    version parsed to 17.0.9", "    32-bit",
                            "Searching HKEY_LOCAL_MACHINE\\SOFTWARE\\Azul Systems\\Zulu (32-bit view)"]), found
    assert found.summary() == ["JRE version 17.0.9 (32-bit) at " + folder], found
    assert harness.standin_starts(bin_dir) == [], found


def test_zulu_without_release_file_is_probed(disc64):
    home = "C:\\Program Files\\Zulu\\zulu-8"
    bin_dir = install_home(disc64, home, version_output=b'openjdk version "1.8.0_392"\n')
    disc64.reg_import("[%s\\SOFTWARE\\Azul Systems\\Zulu\\zulu-8]\n%s\n" % (
        HKLM, reg_value("InstallationPath", home)), view=64)
    found = search(disc64)
    assert found.summary() == ["JRE version 1.8.0_392 (32-bit) at %s\\bin" % home], found
    assert len(harness.standin_starts(bin_dir)) == 1, found


def test_vendor_and_javasoft_keys_of_one_folder_merge(disc64):
    """The Adoptium installer can write JavaSoft keys too, with the same home."""
    jdk17 = "C:\\Program Files\\Eclipse Adoptium\\jdk-17.0.9.9-hotspot"
    jdk8 = "C:\\Program Files\\Eclipse Adoptium\\jdk-8.0.392.8-hotspot"
    install_home(disc64, jdk17)
    install_home(disc64, jdk8)
    text = (msi_keys(HKLM, "Eclipse Adoptium", "JDK", "17.0.9.9", "hotspot", jdk17)
            + msi_keys(HKLM, "Eclipse Adoptium", "JDK", "8.0.392.8", "hotspot", jdk8)
            + "[%s\\SOFTWARE\\JavaSoft\\JDK\\17]\n%s\n" % (HKLM, reg_value("JavaHome", jdk17 + "\\"))
            + "[%s\\SOFTWARE\\JavaSoft\\Java Development Kit\\1.8]\n%s\n" % (HKLM, reg_value("JavaHome", jdk8 + "\\")))
    disc64.reg_import(text, view=64)
    found = search(disc64)
    # One entry per folder, with the highest version any find gave it; the
    # Java 8 vendor key counts as 1.8.0_392, as the runtime itself does.
    assert found.summary() == ["JRE version 17.0.9.9 (32-bit) at %s\\\\bin" % jdk17,
                               "JRE version 1.8.0_392 (32-bit) at %s\\\\bin" % jdk8], found
    assert "  Not a JRE: HKEY_LOCAL_MACHINE\\SOFTWARE\\Eclipse Adoptium\\JDK\\17.0.9.9\\hotspot\\MSI\\" in found.log, found
    assert found.count == 2, found


def test_vendor_keys_on_32bit_windows_found_twice_and_merged(disc32):
    home = "C:\\Program Files\\Eclipse Adoptium\\jdk-17.0.9.9-hotspot"
    install_home(disc32, home)
    disc32.reg_import(msi_keys(HKLM, "Eclipse Adoptium", "JDK", "17.0.9.9", "hotspot", home))
    found = search(disc32)
    folder = home + "\\\\bin"
    key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Eclipse Adoptium\\JDK"
    # 32-bit Windows has one view: both searches read the same keys.
    assert found.has_lines(["Searching %s (64-bit view)" % key, "  Found JRE: " + folder, "    version 17.0.9.9",
                            "    32-bit", "Searching %s (32-bit view)" % key, "  Found JRE: " + folder,
                            "    version 17.0.9.9", "    32-bit",
                            "  Not a JRE: %s\\17.0.9.9\\hotspot\\MSI\\" % key]), found
    assert found.summary() == ["JRE version 17.0.9.9 (32-bit) at " + folder], found


# --- the release file in the version probe -------------------------------------

RELEASE_CASES = [
    # (name, release bytes, version text or None for a fall-back, log lines)
    ("java_17", release_text("17.0.9"), "17.0.9", ['    release file says "17.0.9"', "    version parsed to 17.0.9"]),
    ("java_8", 'JAVA_VERSION="1.8.0_392"\r\nOS_NAME="Windows"\r\n', "1.8.0_392",
     ['    release file says "1.8.0_392"', "    version parsed to 1.8.0_392"]),
    ("java_21_single_number", 'JAVA_VERSION="21"', "21", ['    release file says "21"']),
    ("no_java_version_line", 'IMPLEMENTOR="Vendor"\nJAVA_VERSION_DATE="2023-10-17"\n', None,
     ["    release file could not be parsed"]),
    ("unquoted", "JAVA_VERSION=17.0.9\n", None, ["    release file could not be parsed"]),
    ("no_closing_quote", 'JAVA_VERSION="17.0.9\nOS_NAME="Windows"\n', None, ["    release file could not be parsed"]),
    ("value_too_long", 'JAVA_VERSION="17.0.' + "9" * 80 + '"\n', None, ["    release file could not be parsed"]),
    ("line_beyond_4_KiB", 'MODULES="' + "m" * 5000 + '"\nJAVA_VERSION="17.0.9"\n', None,
     ["    release file could not be parsed"]),
    ("line_cut_at_4_KiB", 'MODULES="' + "m" * 4070 + '"\nJAVA_VERSION="17.0.9"\n', None,
     ["    release file could not be parsed"]),
    ("early_access", 'JAVA_VERSION="21-ea"\n', None, ['    release file says "21-ea"', "    release file could not be parsed"]),
    ("binary_garbage", bytes(range(256)) * 20, None, ["    release file could not be parsed"]),
]


@pytest.mark.parametrize("name,release,version,lines", RELEASE_CASES, ids=[c[0] for c in RELEASE_CASES])
def test_release_file_through_path(disc64, name, release, version, lines):
    home = fresh_root(disc64, "release") + "\\" + name
    bin_dir = install_home(disc64, home, release=release, version_output=b'java version "1.6.0_45"\n')
    found = search(disc64, sets=["PATH=" + home + "\\bin"])
    assert found.has_lines(["  Unidentified JRE %s\\bin, Checking version:" % home] + lines), found
    starts = harness.standin_starts(bin_dir)
    if version is None:
        # The probe falls back to javaw -version.
        assert len(starts) == 1, (starts, found)
        assert found.summary() == ["JRE version 1.6.0_45 (32-bit) at %s\\bin" % home], found
    else:
        assert starts == [], (starts, found)
        assert found.summary() == ["JRE version %s (32-bit) at %s\\bin" % (version, home)], found


def test_release_file_through_java_home_and_java_version_first(disc64):
    root = fresh_root(disc64, "release_home")
    plain = root + "\\plain"
    both = root + "\\both"
    plain_bin = install_home(disc64, plain, release=release_text("17.0.9"))
    both_bin = install_home(disc64, both, release=release_text("17.0.9"), java_version=b"11.0.2")
    found = search(disc64, env={"JAVA_HOME": plain + "\\", "JDK_PATH": both})
    assert found.has_lines(["Searching JAVA_HOME", "  Unidentified JRE %s\\bin, Checking version:" % plain,
                            '    release file says "17.0.9"', "    version parsed to 17.0.9"]), found
    # The java_version file answers first; the release file is not read then.
    assert found.has_lines(["Searching JDK_PATH", "  Unidentified JRE %s\\bin, Checking version:" % both,
                            '    java_version file says "11.0.2"', "    version parsed to 11.0.2", "    32-bit",
                            "Searching HKEY_CURRENT_USER\\SOFTWARE\\JavaSoft\\JDK (64-bit view)"]), found
    assert harness.standin_starts(plain_bin) == [] and harness.standin_starts(both_bin) == [], found


def test_unparsable_java_version_then_release_file(disc64):
    home = fresh_root(disc64, "release_after") + "\\jdk"
    bin_dir = install_home(disc64, home, release=release_text("17.0.9"), java_version=b"MSI")
    found = search(disc64, sets=["PATH=" + home + "\\bin"])
    assert found.has_lines(['    java_version file says "MSI"', '    release file says "17.0.9"',
                            "    version parsed to 17.0.9"]), found
    assert harness.standin_starts(bin_dir) == [], found
