"""tools/quill-pack and the packer of tools/pack: what a packed launcher holds
(read back both by an independent reader here and by Windows itself through
the resdump fixture under Wine), determinism, repacking, bad input, signing,
and a packed launcher running under Wine."""
import hashlib
import os
import shutil
import struct
import subprocess

import pytest

import harness
import pack_support as ps
from harness import djb2
from launch_support import register_runtime
from pack_support import quill_pack

HOST = "127.0.0.9"  # never contacted by these tests


@pytest.fixture
def jar(tmp_path):
    path = tmp_path / "app.jar"
    path.write_bytes(os.urandom(300_000))
    return path


def pe(path):
    return ps.PeFile(path.read_bytes())


def in_blocks(strings):
    """strings with every other id of their 16-string blocks present as b""."""
    full = {i: b"" for b in {i // 16 for i in strings} for i in range(b * 16, b * 16 + 16)}
    full.update(strings)
    return full


def pack_ok(*args):
    result = quill_pack(*args)
    assert result.returncode == 0, result
    return result


# --- the file the packer writes ---------------------------------------------------------

def test_layout_keeps_the_template_and_adds_one_section(tmp_path, jar):
    out = tmp_path / "Numo.exe"
    pack_ok("--out", out, "--example", HOST, "--jar", jar)
    template_bytes = harness.TEMPLATE.read_bytes()
    template, packed = ps.PeFile(template_bytes), pe(out)
    print("template sections", template.sections)
    print("packed sections", packed.sections)
    assert packed.sections[:-1] == template.sections
    new = packed.sections[-1]
    assert new["name"] == ".quill", new
    last = template.sections[-1]
    assert new["va"] == -(-(last["va"] + last["vsize"]) // template.section_alignment) * template.section_alignment
    assert new["roff"] % packed.file_alignment == 0 and new["rsize"] % packed.file_alignment == 0, new
    # Every byte of every template section, code included, is where it was.
    for s in template.sections:
        assert out.read_bytes()[s["roff"]:s["roff"] + s["rsize"]] == template_bytes[s["roff"]:s["roff"] + s["rsize"]], s
    rva, size = packed.directory(2)
    assert (rva, size) == (new["va"], new["vsize"]), (rva, size, new)
    assert packed.size_of_image == -(-(new["va"] + new["vsize"]) // packed.section_alignment) * packed.section_alignment
    data = out.read_bytes()
    assert len(data) == new["roff"] + new["rsize"]
    assert packed.checksum == ps.pe_checksum(data, packed.checksum_offset), hex(packed.checksum)
    assert os.access(out, os.X_OK)


def test_template_resources_are_kept_and_settings_added(tmp_path, jar):
    out = tmp_path / "Numo.exe"
    pack_ok("--out", out, "--example", HOST, "--jar", jar)
    template = pe(harness.TEMPLATE).resources()
    packed = pe(out).resources()
    print(sorted(packed))
    for key in template:
        if key[0] in (ps.RT_MANIFEST, ps.RT_ICON, ps.RT_GROUP_ICON):
            assert packed[key] == template[key], key  # the default icon is the template's own
    # The version information is the template's with the application's name
    # and the file's own name filled in.
    version_key = next(key for key in template if key[0] == ps.RT_VERSION)
    template_fixed, template_strings = ps.version_info(template[version_key][0])
    fixed, strings = ps.version_info(packed[version_key][0])
    print(strings)
    assert fixed == template_fixed
    assert strings == dict(template_strings, FileDescription="Numo", OriginalFilename="Numo.exe",
                           InternalName="Numo.exe"), strings
    assert packed[(ps.RT_RCDATA, 1, 0x409)][0] == jar.read_bytes()
    # The launcher's texts are the template's, in every language.
    assert ps.text_tables_of(pe(out)) == ps.text_tables_of(pe(harness.TEMPLATE))
    assert len(ps.text_tables_of(pe(out))) == 15 * len(ps.TEXT_BLOCKS)
    assert ps.settings_of(pe(out)) == in_blocks({
        1: b"Numo", 2: b"", 3: b'-jar "%s"', 4: b"1", 5: b"8", 6: b"-1", 7: b"-1", 8: HOST.encode(),
        9: b"/Deployment/jre_win_x86.zip", 10: HOST.encode(), 11: b"/Deployment/jre_win_x64.zip",
        12: b"\\Bracken", 13: b"temp file.jar", 14: b"0", 15: b"1"})


def test_same_inputs_give_identical_files(tmp_path, jar):
    icon = ps.make_icon(tmp_path / "red.ico", "#ff0000")
    args = ["--example", HOST, "--jar", jar, "--icon", icon, "--string", "20=twenty", "--sha256-32", "ab" * 32]
    # The output's file name is an input too (the version information's
    # OriginalFilename): the same name in other folders.
    first, second = tmp_path / "a" / "Numo.exe", tmp_path / "b" / "Numo.exe"
    first.parent.mkdir()
    second.parent.mkdir()
    pack_ok("--out", first, *args)
    pack_ok("--out", second, *args)
    assert first.read_bytes() == second.read_bytes()
    # A settings file that says the same gives the same bytes.
    conf = tmp_path / "b" / "app.conf"
    conf.write_text("jar = ../app.jar\nicon = ../red.ico\nsha256-32 = %s\n" % ("AB" * 32))
    third = tmp_path / "Numo.exe"
    pack_ok("--out", third, "--example", HOST, "--config", conf, "--string=20=twenty")
    assert third.read_bytes() == first.read_bytes()


def test_repacking_replaces_the_resources(tmp_path, jar):
    other_jar = tmp_path / "other.jar"
    other_jar.write_bytes(b"PK other application")
    red = ps.make_icon(tmp_path / "red.ico", "#ff0000")
    first = tmp_path / "first.exe"
    # String 40 is no setting: --unchecked packs it all the same.
    pack_ok("--out", first, "--example", HOST, "--jar", jar, "--icon", red, "--unchecked", "--string", "40=forty",
            "--version-info", "product-name=First")
    # Both outputs have one file name (it goes into the version information).
    (tmp_path / "again").mkdir()
    (tmp_path / "fresh").mkdir()
    again = tmp_path / "again" / "App.exe"
    pack_ok("--template", first, "--out", again, "--string", "1=Second", "--jar", other_jar,
            "--version-info", "product-name=First")
    fresh = tmp_path / "fresh" / "App.exe"
    pack_ok("--out", fresh, "--string", "1=Second", "--jar", other_jar, "--version-info", "product-name=First")
    sections = [s["name"] for s in pe(again).sections]
    print("repacked sections", sections)
    assert sections.count(".quill") == 1, sections
    assert ps.settings_of(pe(again)) == in_blocks({1: b"Second", 6: b"-1", 7: b"-1"})
    assert ps.text_tables_of(pe(again)) == ps.text_tables_of(pe(harness.TEMPLATE))
    assert pe(again).resources()[(ps.RT_RCDATA, 1, 0x409)][0] == b"PK other application"
    assert again.read_bytes() == fresh.read_bytes(), "repacking should equal packing the template afresh"
    # Packing a launcher onto itself works too (read whole, written by rename);
    # what it does not name (here the version fields) stays as it was.
    pack_ok("--template", again, "--out", again, "--string", "1=Third", "--jar", other_jar)
    pack_ok("--out", fresh, "--string", "1=Third", "--jar", other_jar, "--version-info", "product-name=First")
    assert again.read_bytes() == fresh.read_bytes()


def test_without_jar_there_is_no_rcdata(tmp_path):
    out = tmp_path / "x.exe"
    pack_ok("--out", out, "--string", "1=a")
    resources = pe(out).resources()
    assert not [k for k in resources if k[0] == ps.RT_RCDATA], sorted(resources)
    # A name without jmax: written as no upper bound.
    assert ps.settings_of(pe(out)) == in_blocks({1: b"a", 6: b"-1", 7: b"-1"})


def test_no_strings_means_no_string_table(tmp_path):
    out = tmp_path / "x.exe"
    pack_ok("--out", out)
    resources = pe(out).resources()
    # No table of settings; the launcher's texts stay as the template has them.
    assert not [k for k in resources if k[0] == ps.RT_STRING and k[1] not in ps.TEXT_BLOCKS], sorted(resources)
    assert ps.text_tables_of(pe(out)) == ps.text_tables_of(pe(harness.TEMPLATE))


def test_runtime_digests(tmp_path):
    zip32, zip64 = tmp_path / "jre32.zip", tmp_path / "jre64.zip"
    zip32.write_bytes(os.urandom(200_001))
    zip64.write_bytes(b"")
    out = tmp_path / "x.exe"
    pack_ok("--out", out, "--example", HOST, "--runtime32", zip32, "--runtime64", zip64)
    strings = ps.strings_of(pe(out))
    print(strings[16], strings[17])
    assert strings[16] == hashlib.sha256(zip32.read_bytes()).hexdigest().encode()
    assert strings[17] == hashlib.sha256(b"").hexdigest().encode()
    assert strings[1] == b"Numo"
    digest = "0123456789ABCDEF" * 4
    pack_ok("--out", out, "--example", HOST, "--sha256-64", digest)
    strings = ps.strings_of(pe(out))
    assert strings[17] == digest.lower().encode(), strings[17]
    assert strings[16] == b"", "the example settings leave the digests unset"
    pack_ok("--out", out, "--example", HOST)
    assert 16 not in ps.strings_of(pe(out)) and 17 not in ps.strings_of(pe(out))


def test_settings_file_names_every_setting(tmp_path):
    (tmp_path / "rt").mkdir()
    (tmp_path / "rt" / "x64.zip").write_bytes(b"runtime64")
    conf = tmp_path / "numo.conf"
    conf.write_bytes(b"# Numo's launcher\r\n"
                     b"name = Caf\xc3\xa9 \"Q\" \xce\xa9 \xe6\xb5\x8b \xf0\x9f\x98\x80\r\n"
                     b"reqf =\r\n"
                     b"args = -jar \"%s\" --flag=1\r\n"
                     b"  jmin = 11\r\n"
                     b"jmax=-1\r\n"
                     b"; the servers\r\n"
                     b"host32 = dl.example.com\r\n"
                     b"path32 = /x86.zip\r\n"
                     b"host64 = dl.example.com\r\n"
                     b"path64 = /x64.zip?a=b\r\n"
                     b"jdir = \\Numo\r\n"
                     b"temp = numo.jar\r\n"
                     b"strp = 4\r\n"
                     b"cwd = 0\r\n"
                     b"runtime64 = rt/x64.zip\r\n"
                     b"sha256-32 = " + b"f" * 64 + b"\r\n")
    out = tmp_path / "x.exe"
    pack_ok("--out", out, "--config", conf)
    got = ps.strings_of(pe(out))
    want = {1: b'Caf\xc3\xa9 "Q" \xce\xa9 \xe6\xb5\x8b \xf0\x9f\x98\x80', 2: b"", 3: b'-jar "%s" --flag=1', 4: b"11", 5: b"0", 6: b"-1", 7: b"-1",
            8: b"dl.example.com", 9: b"/x86.zip", 10: b"dl.example.com", 11: b"/x64.zip?a=b", 12: b"\\Numo",
            13: b"numo.jar", 14: b"4", 15: b"0", 16: b"f" * 64,
            17: hashlib.sha256(b"runtime64").hexdigest().encode()}
    assert {i: got[i] for i in want} == want, got
    # --string given on the command line wins over the file.
    pack_ok("--out", out, "--config", conf, "--string", "13=other.jar")
    assert ps.strings_of(pe(out))[13] == b"other.jar"


def test_runtime_choice_keys_round_trip(tmp_path):
    conf = tmp_path / "choice.conf"
    conf.write_bytes(b"name = Numo\r\n"
                     b"rtdir = lib\\jre-17\r\n"
                     b"rtpref = 64/32\r\n"
                     b"nojre = Numo needs Java %s from Caf\xc3\xa9 Corp. 100%% sure? Open the support page?\r\n"
                     b"nojreurl = https://support.example.com/java?app=numo&v=2\r\n")
    out = tmp_path / "x.exe"
    result = pack_ok("--out", out, "--config", conf)
    got = ps.strings_of(pe(out))
    want = {18: b"lib\\jre-17", 19: b"64/32",
            20: b"Numo needs Java %s from Caf\xc3\xa9 Corp. 100%% sure? Open the support page?",
            21: b"https://support.example.com/java?app=numo&v=2"}
    print(result.stderr, got)
    assert {i: got.get(i) for i in want} == want, got
    for word in ("any", "64/32", "64", "32", "bundled"):
        conf.write_text("name = Numo\nrtdir = runtime\nrtpref = %s\n" % word)
        pack_ok("--out", out, "--config", conf)
        assert ps.strings_of(pe(out))[19] == word.encode(), word
    # Empty values are no setting: the launcher's defaults.
    conf.write_text("name = Numo\nrtdir =\nrtpref =\nnojre =\nnojreurl =\n")
    pack_ok("--out", out, "--config", conf)
    got = ps.strings_of(pe(out))
    assert [got.get(i) for i in (18, 19, 20, 21)] == [b"", b"", b"", b""], got


# --- bad input ---------------------------------------------------------------------------

def patched_template(tmp_path, name, offset_of, value, size=2):
    data = bytearray(harness.TEMPLATE.read_bytes())
    t = ps.PeFile(bytes(data))
    at = offset_of(t)
    data[at:at + size] = value.to_bytes(size, "little")
    path = tmp_path / name
    path.write_bytes(bytes(data))
    return path


BAD_INPUT = [
    # (case, extra arguments (callable of tmp_path), exit status, message fragment)
    ("text file as template", lambda p: ["--template", p / "notes.txt"], 2, "no MZ header"),
    ("cut-off template", lambda p: ["--template", p / "short.exe"], 2, "is not a PE32 launcher template"),
    ("64-bit template", lambda p: ["--template", patched_template(p, "pe64.exe", lambda t: t.opt, 0x20B)], 2,
     "64-bit (PE32+)"),
    ("x64 machine", lambda p: ["--template", patched_template(p, "amd64.exe", lambda t: t.coff, 0x8664)], 2,
     "not an x86 (32-bit) program"),
    ("a DLL", lambda p: ["--template", patched_template(p, "lib.dll", lambda t: t.coff + 18, 0x2102)], 2,
     "not an executable program"),
    ("missing template", lambda p: ["--template", p / "none.exe"], 2, "cannot read the template"),
    # A program importing user32 (the UI driver) is no launcher template.
    ("template importing user32", lambda p: ["--template", harness.UIDRIVER], 2,
     "the template imports USER32.dll; a launcher may import only KERNEL32.dll, ADVAPI32.dll "
     "and msvcrt.dll"),
    ("missing JAR", lambda p: ["--jar", p / "none.jar"], 2, "cannot read the JAR file"),
    ("JAR is a folder", lambda p: ["--jar", p], 2, "is a folder, not a file"),
    ("icon is a folder", lambda p: ["--icon", p], 2, "is a folder, not a file"),
    ("id 0", lambda p: ["--string", "0=x"], 2, "ID a number from 1 to 65535"),
    ("id 65536", lambda p: ["--string", "65536=x"], 2, "ID a number from 1 to 65535"),
    ("id not a number", lambda p: ["--string", "name=x"], 2, "ID a number from 1 to 65535"),
    ("no equals sign", lambda p: ["--string", "5"], 2, "--string needs ID=TEXT"),
    ("number setting not a number", lambda p: ["--config", conf(p, "strp = two")], 2,
     "strp must be a whole number"),
    ("number out of range", lambda p: ["--config", conf(p, "cwd = 2147483648")], 2, "cwd must be a whole number"),
    ("version not major.minor", lambda p: ["--config", conf(p, "jmin = 1.x")], 2, "jmin must be a version"),
    ("name longer than read", lambda p: ["--config", conf(p, "name = " + "n" * 64)], 2,
     "string 1 is 64 bytes, but the launcher reads at most 63: it would be cut at run time"),
    ("digest too short", lambda p: ["--sha256-32", "a" * 63], 2, "64 hexadecimal digits"),
    ("rtpref not one of the words", lambda p: ["--config", conf(p, "rtpref = 64bit")], 2,
     ':1: rtpref must be one of any, 64/32, 64, 32, bundled or arm64, got "64bit"'),
    ("rtpref in capitals", lambda p: ["--config", conf(p, "rtpref = Bundled")], 2, "rtpref must be one of"),
    ("rtdir climbing out", lambda p: ["--config", conf(p, "rtdir = ..\\jre")], 2,
     ':1: rtdir must be a folder relative to the launcher\'s folder, without .., got "..\\jre"'),
    ("rtdir climbing out later", lambda p: ["--config", conf(p, "rtdir = lib/../../jre")], 2,
     "rtdir must be a folder relative"),
    ("rtdir absolute", lambda p: ["--config", conf(p, "rtdir = C:\\Java\\jre")], 2, "rtdir must be a folder relative"),
    ("rtdir rooted", lambda p: ["--config", conf(p, "rtdir = \\jre")], 2, "rtdir must be a folder relative"),
    ("nojreurl not a web address", lambda p: ["--config", conf(p, "nojreurl = ftp://example.com/java")], 2,
     ':1: nojreurl must be an https:// or http:// address, got "ftp://example.com/java"'),
    ("nojreurl a program", lambda p: ["--config", conf(p, "nojreurl = C:\\Windows\\notepad.exe")], 2,
     "nojreurl must be an https:// or http:// address"),
    ("nojre longer than read", lambda p: ["--config", conf(p, "nojre = " + "n" * 1024)], 2,
     "nojre is too long (string 20 is 1024 bytes, but the launcher reads at most 1023"),
    ("digest not hex", lambda p: ["--config", conf(p, "sha256-64 = " + "g" * 64)], 2, "64 hexadecimal digits"),
    ("unknown key", lambda p: ["--config", conf(p, "colour = red")], 2, 'unknown key "colour"'),
    ("line without equals", lambda p: ["--config", conf(p, "name Numo")], 2, ":1: expected key = value"),
    ("key twice", lambda p: ["--config", conf(p, "name = a\nname = b")], 2, ":2: name is given twice"),
    ("missing settings file", lambda p: ["--config", p / "none.conf"], 2, "cannot read the settings file"),
    ("missing icon", lambda p: ["--icon", p / "none.ico"], 2, "cannot read the icon file"),
    ("icon not an icon", lambda p: ["--icon", p / "notes.txt"], 2, "is not a usable icon file"),
    ("missing runtime archive", lambda p: ["--runtime64", p / "none.zip"], 2, "cannot read the runtime archive"),
    ("product version without a number", lambda p: ["--version-info", "product-version=x.1"], 2,
     "product-version must start with up to four numbers"),
    ("file version number too large", lambda p: ["--config", conf(p, "file-version = 1.70000")], 2,
     "file-version must start with up to four numbers from 0 to 65535"),
    ("console not 0 or 1", lambda p: ["--config", conf(p, "console = 2")], 2, "console must be 0 or 1"),
    ("console with the windowed template", lambda p: ["--console", "--template", harness.TEMPLATE], 2,
     "is not the console launcher template"),
    ("single name longer than read", lambda p: ["--config", conf(p, "single = " + "s" * 64)], 2,
     "string 22 is 64 bytes, but the launcher reads at most 63"),
    ("unknown version field", lambda p: ["--version-info", "colour=red"], 2, "--version-info needs FIELD=TEXT"),
    ("unknown option", lambda p: ["--colour", "red"], 2, 'unknown option "--colour"'),
    # Settings are UTF-8 text; anything else (Windows-1252 here) is refused by name.
    ("name not UTF-8", lambda p: ["--config", conf(p, b"name = Caf\xe9")], 2,
     ":1: name is not UTF-8 text (byte 0xe9 at offset 3)"),
    ("jdir not UTF-8", lambda p: ["--config", conf(p, b"jdir = \\Br\xe4cken")], 2, "jdir is not UTF-8 text"),
    ("string option not UTF-8", lambda p: ["--string", b"12=\\Br\xe4cken"], 2, "string 12 is not UTF-8 text"),
    ("cut-off character", lambda p: ["--string", b"1=\xe6\xb5"], 2, "string 1 is not UTF-8 text (byte 0xe6 at offset 0)"),
    ("encoded surrogate", lambda p: ["--string", b"13=\xed\xa0\x80.jar"], 2, "string 13 is not UTF-8 text"),
    ("version field not UTF-8", lambda p: ["--version-info", b"company=Br\xe4cken"], 2, "company is not UTF-8 text"),
    ("option without value", lambda p: ["--jar"], 2, "--jar needs a value"),
]


def conf(folder, text):
    path = folder / "bad.conf"
    path.write_bytes((text if isinstance(text, bytes) else text.encode()) + b"\n")
    return path


@pytest.mark.parametrize("case,extra,status,message", BAD_INPUT, ids=[c[0] for c in BAD_INPUT])
def test_bad_input_is_refused_and_the_output_left_alone(tmp_path, case, extra, status, message):
    (tmp_path / "notes.txt").write_text("not a program\n")
    (tmp_path / "short.exe").write_bytes(harness.TEMPLATE.read_bytes()[:300])
    out_dir = tmp_path / "out"
    out_dir.mkdir()
    out = out_dir / "Numo.exe"
    out.write_bytes(b"the launcher of yesterday")
    result = quill_pack("--out", out, "--example", HOST, *extra(tmp_path))
    print(case, result)
    assert result.returncode == status, result
    assert message in result.stderr, result
    assert result.stderr.startswith("quill-pack: error: "), result
    assert out.read_bytes() == b"the launcher of yesterday"
    assert os.listdir(out_dir) == ["Numo.exe"], os.listdir(out_dir)


def test_missing_out_and_unwritable_out(tmp_path):
    result = quill_pack("--example", HOST)
    assert result.returncode == 2 and "--out is required" in result.stderr, result
    # An output that cannot be written at all is a usage error that names the
    # path as given: a folder, or a file in a folder that does not exist.
    bad_outputs = [
        (tmp_path / "no" / "such" / "folder" / "x.exe", ": the folder %s/ does not exist" % (tmp_path / "no" / "such" / "folder")),
        (tmp_path, " is a folder; name the launcher file to write"),
        (str(tmp_path) + "/", " is a folder; name the launcher file to write"),
    ]
    for out, message in bad_outputs:
        result = quill_pack("--out", out, "--example", HOST)
        print(out, result)
        assert result.returncode == 2, result
        assert result.stderr == "quill-pack: error: --out %s%s\n" % (out, message), result
    assert sorted(os.listdir(tmp_path)) == [], os.listdir(tmp_path)
    # A folder that exists but takes no new file: the write fails (status 1),
    # and the message names the launcher, not the packer's temporary file.
    locked = tmp_path / "locked"
    locked.mkdir()
    subprocess.run(["chattr", "+i", str(locked)], check=True)
    try:
        result = quill_pack("--out", locked / "Numo.exe", "--example", HOST)
    finally:
        subprocess.run(["chattr", "-i", str(locked)], check=True)
    print(result)
    assert result.returncode == 1, result
    assert result.stderr.startswith("quill-pack: error: cannot write %s: " % (locked / "Numo.exe")), result
    assert ".quill-pack-" not in result.stderr, result
    assert os.listdir(locked) == []


# The traps of a settings file: each case is (id, file text, exit status,
# standard error, strings the launcher must hold).
SETTINGS_FILE_TRAPS = [
    ("without_name", "jmin = 11\njmax = 17\ntemp = app.jar\n", 2,
     "quill-pack: error: {conf}: name is required: without a name (string 1) the launcher ignores every other "
     "setting and runs with its defaults\n", None),
    ("without_jmax", "name = Numo\njmin = 11\n", 0,
     "quill-pack: note: {conf}: no jmax, so any runtime from jmin up is taken (written as -1 -1)\n",
     {1: b"Numo", 4: b"11", 5: b"0", 6: b"-1", 7: b"-1"}),
    ("jmin_8", "name = Numo\njmin = 8\njmax = -1\n", 0,
     "quill-pack: warning: {conf}:2: jmin 8 means version 8.0, which no Java runtime has: Java 8 and older are "
     "numbered 1.x (Java 8 is 1.8)\n", {4: b"8", 5: b"0", 6: b"-1", 7: b"-1"}),
    ("jmax_6_and_no_trap_for_1_8", "name = Numo\njmin = 1.8\njmax = 6.0\n", 0,
     "quill-pack: warning: {conf}:3: jmax 6 means version 6.0, which no Java runtime has: Java 8 and older are "
     "numbered 1.x (Java 6 is 1.6)\n", {4: b"1", 5: b"8", 6: b"6", 7: b"0"}),
    ("all_well", "name = Numo\njmin = 1.8\njmax = 17\n", 0, "", {4: b"1", 5: b"8", 6: b"17", 7: b"0"}),
    ("bundled_without_rtdir", "name = Numo\njmax = -1\nrtpref = bundled\n", 0,
     "quill-pack: warning: {conf}:3: rtpref is bundled but no rtdir names the bundled runtime, so the launcher never "
     "finds a runtime\n", {19: b"bundled", 18: b""}),
    ("bundled_with_rtdir", "name = Numo\njmax = -1\nrtpref = bundled\nrtdir = runtime\n", 0, "",
     {19: b"bundled", 18: b"runtime"}),
]


@pytest.mark.parametrize("case", SETTINGS_FILE_TRAPS, ids=[c[0] for c in SETTINGS_FILE_TRAPS])
def test_settings_file_traps(tmp_path, case):
    name, text, status, stderr, strings = case
    conf = tmp_path / "app.conf"
    conf.write_text(text)
    out = tmp_path / "Numo.exe"
    result = quill_pack("--out", out, "--config", conf)
    print(result)
    assert result.returncode == status, result
    assert result.stderr == stderr.format(conf=conf), result
    if strings is None:
        assert not out.exists()
    else:
        got = ps.strings_of(pe(out))
        assert {i: got.get(i) for i in strings} == strings, got


# The mistakes that used to pack silently and break on the user's machine:
# (id, settings file lines after "name = Tally" (so the first is line 2), extra options, exit status,
# the message on standard error ({conf} the file), which names the fix).
ZIP_DIGEST = "ab" * 32
LAUNCHER_MISTAKES = [
    ("jmax_below_jmin", "jmin = 1.8\njmax = 1.7", [], 2,
     "quill-pack: error: {conf}:3: jmax 1.7 is below jmin 1.8, so no runtime can ever fit: raise jmax, or give -1 "
     "for no upper bound\n"),
    ("unknown_string_id", "jmax = -1", ["--string", "99=x"], 2,
     "quill-pack: error: --string 99: string 99 is not a setting the launcher reads (they are 1 to 26), so it "
     "would be ignored: check the id against docs/packing.md\n"),
    ("host_without_its_colon", "jmax = -1\nhost64 = https//downloads.example.com\npath64 = /jre.zip\n"
     "sha256-64 = " + ZIP_DIGEST, [], 2,
     'quill-pack: error: {conf}:3: host64 "https//downloads.example.com" is neither https://host[:port], '
     "http://host[:port] nor a host name: write it like https://downloads.example.com, with the archive's path "
     "in path64\n"),
    ("host_with_a_path", "jmax = -1\nhost32 = https://downloads.example.com/jre\nsha256-32 = " + ZIP_DIGEST, [], 2,
     'error: {conf}:3: host32 "https://downloads.example.com/jre" is neither'),
    ("host_with_a_bad_port", "jmax = -1\nhost32 = http://downloads.example.com:70000\nsha256-32 = " + ZIP_DIGEST,
     [], 2, "error: {conf}:3: host32"),
    ("unknown_variable", 'jmax = -1\nargs = -Dd=${exedri} -jar "%s"\ntemp = app.jar', ["--jar", "{jar}"], 2,
     "quill-pack: error: {conf}:3: args names ${exedri}, which is not a variable: the variables are "
     "${env:NAME}, ${exedir} and ${exename}\n"),
    ("unclosed_variable", 'jmax = -1\nargs = -Dd=${exedir -jar "%s"\ntemp = app.jar', ["--jar", "{jar}"], 2,
     "quill-pack: error: {conf}:3: args has a ${ that no } closes (at offset 4): close it, as in ${exedir}; the "
     "variables are ${env:NAME}, ${exedir} and ${exename}\n"),
    ("unknown_variable_in_nojre", "jmax = -1\nnojre = Tally needs Java %s from ${vendor}.", [], 2,
     "quill-pack: error: {conf}:3: nojre names ${vendor}, which is not a variable"),
    ("jar_path_without_temp", 'jmax = -1\nargs = -jar "%s"', ["--jar", "{jar}"], 2,
     "quill-pack: error: {conf}:3: args passes %s (the extracted JAR's path), but temp is not set, so nothing is "
     "extracted and Java would get a literal %s: set temp, the name the JAR is extracted under (temp = app.jar, "
     "--string 13=app.jar)\n"),
    # Several mistakes: each has its own line.
    ("two_at_once", "jmin = 11\njmax = 8.0\nhost64 = ftp://x", [], 2,
     "quill-pack: error: {conf}:3: jmax 8.0 is below jmin 11.0, so no runtime can ever fit: raise jmax, or give -1 "
     "for no upper bound\nquill-pack: error: {conf}:4: host64 \"ftp://x\""),
    # Warned about, packed all the same.
    ("host_without_digest", "jmax = -1\nhost64 = https://downloads.example.com\npath64 = /jre.zip", [], 0,
     "quill-pack: warning: {conf}:3: host64 is set but sha256-64 is not, so no download is ever offered: give "
     "runtime64 = ZIP (--runtime64 ZIP) or sha256-64 = HEX\n"),
    ("digest_without_host", "jmax = -1\nsha256-32 = " + ZIP_DIGEST, [], 0,
     "quill-pack: warning: {conf}:3: sha256-32 (the runtime archive's digest) is set but host32 is not, so no "
     "download is ever offered: set host32 and path32\n"),
    ("archive_without_host", "jmax = -1\nruntime64 = rt.zip", [], 0,
     "quill-pack: warning: {conf}:3: sha256-64 (the runtime archive's digest) is set but host64 is not"),
    ("bundled_without_rtdir", "jmax = -1\nrtpref = bundled", [], 0,
     "quill-pack: warning: {conf}:3: rtpref is bundled but no rtdir names the bundled runtime, so the launcher "
     "never finds a runtime\n"),
    ("jar_never_given_to_java", "jmax = -1\nargs = -cp lib\\app.jar app.Main\ntemp = app.jar", ["--jar", "{jar}"],
     0, "quill-pack: warning: --jar: the JAR is embedded, but args has no %s, so Java is never given it: write "
        "args = -jar \"%s\"\n"),
    ("variable_shown_as_it_stands_in_nojre", "jmax = -1\nnojre = Reinstall into ${exedir}.", [], 0,
     "quill-pack: warning: {conf}:3: nojre shows ${exedir} as it stands: only args has its variables replaced\n"),
    # What is right passes without a word on standard error.
    ("all_right", 'jmin = 1.8\njmax = 17\nargs = -Dd="${exedir}" -jar "%s" 100%%s\ntemp = app.jar\n'
     "host64 = https://downloads.example.com:8443/\npath64 = /jre.zip\nsha256-64 = " + ZIP_DIGEST +
     "\nhost32 = downloads.example.com\npath32 = /jre32.zip\nsha256-32 = " + ZIP_DIGEST, ["--jar", "{jar}"], 0, ""),
    ("percent_sign_is_no_jar_path", 'jmax = -1\nargs = -Dp=100%%s', [], 0, ""),
]


@pytest.mark.parametrize("case", LAUNCHER_MISTAKES, ids=[c[0] for c in LAUNCHER_MISTAKES])
def test_launcher_mistakes_are_refused_or_warned_about(tmp_path, jar, case):
    _, lines, extra, status, message = case
    conf = tmp_path / "tally.conf"
    conf.write_text("name = Tally\n" + lines + "\n")
    (tmp_path / "rt.zip").write_bytes(b"PK\x05\x06" + bytes(18))
    out = tmp_path / "Tally.exe"
    result = quill_pack("--out", out, "--config", conf, *[a.replace("{jar}", str(jar)) for a in extra])
    print(result)
    assert result.returncode == status, result
    expected = message.replace("{conf}", str(conf))
    if expected.endswith("\n") or not expected:
        assert result.stderr == expected, result
    else:
        assert expected in result.stderr, result
    assert out.exists() == (status == 0)
    if status == 0:
        assert result.stdout.decode().startswith("Wrote %s (" % out), result.stdout
    else:
        assert result.stdout == b"", result.stdout
        # --unchecked packs it anyway, each refusal a warning that says so.
        forced = quill_pack("--out", out, "--config", conf, "--unchecked",
                            *[a.replace("{jar}", str(jar)) for a in extra])
        assert forced.returncode == 0, forced
        assert expected.split("error: ", 1)[1].split("\n")[0] in forced.stderr, forced
        assert "(--unchecked)" in forced.stderr, forced


def test_string_options_without_jmax_get_no_upper_bound(tmp_path):
    # As with a settings file, a name without jmax gets "no upper bound" and
    # the note, rather than the launcher's old reading of 0.0.
    out = tmp_path / "Tally.exe"
    result = pack_ok("--out", out, "--string", "1=Tally", "--string", "4=1", "--string", "5=8")
    assert result.stderr == ("quill-pack: note: --string: no string 6 (jmax), so any runtime from jmin up is taken "
                             "(written as -1 -1)\n"), result
    got = ps.strings_of(pe(out))
    assert (got[6], got[7]) == (b"-1", b"-1"), got
    # A maximum given is kept, and with no minor the launcher reads 0.
    pack_ok("--out", out, "--string", "1=Tally", "--string", "4=1", "--string", "5=8", "--string", "6=17")
    got = ps.strings_of(pe(out))
    assert got[6] == b"17" and got.get(7, b"") == b"", got


SUCCESS_LINES = [
    ("pinned_download", ["--example", "https://downloads.example.com", "--runtime64", "{zip}", "--runtime32",
                         "{zip}", "--jar", "{jar}"],
     "Wrote {out} ({size}): Numo, Java 1.8 or newer, windowed, download from https://downloads.example.com with "
     "SHA-256 pinned"),
    ("range_console_no_download", ["--console", "--string", "1=Tally", "--string", "4=11", "--string", "5=0",
                                   "--string", "6=17", "--string", "7=0"],
     "Wrote {out} ({size}): Tally, Java 11.0 to 17.0, console, no download, no JAR"),
    ("two_servers_one_unpinned", ["--example", "dl.example.com", "--string", "8=old.example.com",
                                  "--sha256-64", "cd" * 32, "--jar", "{jar}"],
     "Wrote {out} ({size}): Numo, Java 1.8 or newer, windowed, no download from old.example.com (no SHA-256), "
     "download from dl.example.com with SHA-256 pinned"),
    ("no_name", [], "Wrote {out} ({size}): no name, so the launcher runs with its defaults"),
]


@pytest.mark.parametrize("case", SUCCESS_LINES, ids=[c[0] for c in SUCCESS_LINES])
def test_one_line_on_success_says_what_the_launcher_does(tmp_path, jar, case):
    _, args, line = case
    (tmp_path / "rt.zip").write_bytes(b"PK\x05\x06" + bytes(18))
    out = tmp_path / "Tally.exe"
    result = quill_pack("--out", out, *[a.replace("{zip}", str(tmp_path / "rt.zip")).replace("{jar}", str(jar))
                                        for a in args])
    assert result.returncode == 0, result
    size = out.stat().st_size
    shown = "%.1f MB" % (size / 1048576) if size >= 1048576 else "%d KB" % ((size + 1023) // 1024)
    assert result.stdout.decode() == line.format(out=out, size=shown) + "\n", result.stdout


def write_conf(path, text, encoding="utf-8", bom=b"", newline="\n"):
    path.write_bytes(bom + text.replace("\n", newline).encode(encoding))
    return path


def test_settings_file_as_notepad_saves_it(tmp_path):
    # UTF-8 with a byte-order mark and CR LF line ends, a comment first: the
    # same launcher as the plain file.
    text = "# Tally settings\nname = Caf\u00e9 Tally\njmin = 1.8\njmax = -1\njdir = \\Caf\u00e9\n"
    plain = write_conf(tmp_path / "plain.conf", text)
    notepad = write_conf(tmp_path / "crlfbom.conf", text, bom=b"\xef\xbb\xbf", newline="\r\n")
    (tmp_path / "a").mkdir()
    (tmp_path / "b").mkdir()
    pack_ok("--out", tmp_path / "a" / "Tally.exe", "--config", plain)
    result = pack_ok("--out", tmp_path / "b" / "Tally.exe", "--config", notepad)
    assert result.stderr == "", result
    strings = ps.strings_of(pe(tmp_path / "b" / "Tally.exe"))
    assert strings[1] == "Caf\u00e9 Tally".encode() and strings[12] == "\\Caf\u00e9".encode(), strings
    assert (tmp_path / "a" / "Tally.exe").read_bytes() == (tmp_path / "b" / "Tally.exe").read_bytes()


ENCODING_CASES = [
    # (id, file bytes, message)
    ("windows_1252", "name = Caf\u00e9\n".encode("cp1252"),
     "quill-pack: error: {conf}:1: name is not UTF-8 text (byte 0xe9 at offset 3); the file is probably "
     "Windows-1252: convert it once with iconv -f WINDOWS-1252 -t UTF-8 {conf} > {converted}\n"),
    ("windows_1252_after_a_comment", "# Caf\u00e9\r\nname = Tally\r\njdir = \\Br\u00e4cken\r\n".encode("cp1252"),
     "quill-pack: error: {conf}:3: jdir is not UTF-8 text (byte 0xe4 at offset 3); the file is probably "
     "Windows-1252: convert it once with iconv -f WINDOWS-1252 -t UTF-8 {conf} > {converted}\n"),
    ("utf16_little_endian", b"\xff\xfe" + "name = Tally\r\n".encode("utf-16-le"),
     "quill-pack: error: {conf}: the file is UTF-16 text, but settings files are UTF-8: save it as UTF-8, or "
     "convert it once with iconv -f UTF-16 -t UTF-8 {conf} > {converted}\n"),
    ("utf16_big_endian", b"\xfe\xff" + "name = Tally\n".encode("utf-16-be"), "the file is UTF-16 text"),
]


@pytest.mark.parametrize("case", ENCODING_CASES, ids=[c[0] for c in ENCODING_CASES])
def test_settings_file_in_another_encoding_gets_the_conversion_line(tmp_path, case):
    _, data, message = case
    conf = tmp_path / "tally.conf"
    conf.write_bytes(data)
    result = quill_pack("--out", tmp_path / "Tally.exe", "--config", conf)
    assert result.returncode == 2, result
    expected = message.format(conf=conf, converted=tmp_path / "tally-utf8.conf")
    assert (result.stderr == expected) if expected.endswith("\n") else (expected in result.stderr), result
    if "iconv" in expected:
        # The line given converts the file into one that packs.
        command = expected.split("convert it once with ")[1].strip()
        subprocess.run(command, shell=True, check=True, timeout=30)
        pack_ok("--out", tmp_path / "Tally.exe", "--config", tmp_path / "tally-utf8.conf")


@pytest.mark.parametrize("line,message", [
    ("file-version = v1.2", "{conf}:2: file-version must start with up to four numbers"),
    ("jar = missing.jar", "{conf}:2: cannot read the JAR file: "),
    ("icon = missing.ico", "{conf}:2: cannot read the icon file: "),
    ("runtime64 = missing.zip", "{conf}:2: cannot read the runtime archive: "),
], ids=["version_field", "jar", "icon", "runtime_archive"])
def test_every_settings_file_error_names_the_file_and_line(tmp_path, line, message):
    conf = tmp_path / "tally.conf"
    conf.write_text("name = Tally\n%s\njmax = -1\n" % line)
    result = quill_pack("--out", tmp_path / "Tally.exe", "--config", conf)
    assert result.returncode == 2, result
    assert result.stderr.startswith("quill-pack: error: " + message.format(conf=conf)), result


def test_string_longer_than_read_is_packed_with_a_warning(tmp_path):
    # --string keeps every byte (the launcher's own cutting is then testable);
    # the warning says what the launcher will make of it.
    out = tmp_path / "x.exe"
    result = pack_ok("--out", out, "--string", "1=" + "n" * 70, "--string", "13=" + "t" * 127)
    print(result)
    assert result.stderr == ("quill-pack: warning: --string 1: string 1 is 70 bytes, but the launcher reads at most 63: "
                             "it would be cut at run time\n"
                             "quill-pack: note: --string: no string 6 (jmax), so any runtime from jmin up is taken "
                             "(written as -1 -1)\n"), result
    assert ps.strings_of(pe(out))[1] == b"n" * 70


# --- what Windows reads (resdump under Wine) ----------------------------------------------

# Cyrillic and Greek (two bytes a character in UTF-8), CJK (three) and an
# emoji (four; a surrogate pair in UTF-16).
SCRIPTS = "\u041e\u0442\u0447\u0451\u0442 \u03a9\u03bc\u03ad\u03b3\u03b1 \u6d4b\u8bd5 \U0001f600".encode()
STRING_TABLE = {
    1: ("\u03a9" * 31 + "N").encode(),                   # longest name: 63 bytes
    2: b'say "hi" \\ back\\slash \\\\ end\\',
    3: (b'-Dq="%s" -jar "%s" %d %% ' + SCRIPTS).ljust(4095, b"a"),  # longest args
    4: b"",
    5: b"08",
    6: b"-1",
    7: b" 8x",
    8: b"h" * 255,                                       # longest host
    9: b"/p?q=%s&r=\\x",
    10: SCRIPTS,
    11: "\U0001f600".encode() * 63,                       # 252 bytes of emoji
    12: "\\\u0411\u0440\u0430\u043a\u0435\u043d \u00e4\u00f6\u00fc \u20ac".encode(),
    13: ("\u6d4b" * 42 + "t").encode(),                  # longest temp: 127 bytes
    14: b"2147483647",                                   # longest number
    15: b"",
    16: b"a" * 64,
    17: b"0123456789abcdef" * 4,
    # 18 to 31 absent within a present block
    40: b"\t\x01\x1f\x7f tab and controls",
    # 48 to 63 absent with their whole block
    70: b"y" * 70,
    100: b"x" * 10000,
    65535: b"last id",
}


def test_resources_match_the_resource_compiler(tmp_path, jar):
    # The same string table, icon and application compiled by windres (the
    # way launchers used to be made) give exactly the packer's resources.
    windres = shutil.which("i686-w64-mingw32-windres")
    assert windres, "the MinGW resource compiler is part of the build tools"
    icon = ps.make_icon(tmp_path / "app.ico", "#20a060")
    rc = tmp_path / "app.rc"
    lines = ['1 ICON "%s"' % icon, '1 RCDATA "%s"' % jar, "STRINGTABLE", "BEGIN"]
    lines += ["  %d, %s" % (i, ps.rc_wide_literal(v)) for i, v in sorted(STRING_TABLE.items()) if len(v) < 4096]
    lines.append("END")
    rc.write_text("\n".join(lines) + "\n")
    res = tmp_path / "app.res"
    subprocess.run([windres, "-c", "1252", rc, "-O", "res", "-o", res], check=True, timeout=60)
    compiled = ps.read_res_file(res.read_bytes())
    strings = {i: v for i, v in STRING_TABLE.items() if len(v) < 4096}
    out = tmp_path / "packed.exe"
    # The table holds ids that are no settings and texts no launcher could
    # use: --unchecked writes them as given, which is what is compared here.
    pack_ok("--out", out, "--icon", icon, "--jar", jar, "--unchecked", *ps.string_args(strings))
    # The launcher's texts are the template's own, not part of the comparison.
    packed = {k: v[0] for k, v in pe(out).resources().items() if k[0] not in (ps.RT_VERSION, ps.RT_MANIFEST) and
              not (k[0] == ps.RT_STRING and k[1] in ps.TEXT_BLOCKS)}
    print(sorted(compiled), sorted(packed))
    assert sorted(packed) == sorted(compiled)
    differ = [k for k in compiled if packed[k] != compiled[k]]
    assert not differ, differ


def test_utf8_settings_round_trip_through_loadstringw_and_loadstringa(prefix64, tmp_path):
    # UTF-8 settings are stored as UTF-16: LoadStringW gives their characters,
    # and LoadStringA in a process with the launcher's manifest (UTF-8 code
    # page) gives back the very bytes that were packed.
    out = tmp_path / "strings.exe"
    result = pack_ok("--out", out, "--unchecked", *ps.string_args(STRING_TABLE))
    # Only what --unchecked lets through is warned about: no text is too long.
    assert all(line.endswith("(--unchecked)") for line in result.stderr.splitlines()), result
    loads = [(i, limit) for i, limit in ps.LOAD_LIMITS.items()] + [(70, 64), (65535, 3)]
    dump = ps.resdump(prefix64, out, loads)
    blocks = {i // 16 for i in STRING_TABLE}
    # The blocks of the launcher's texts come along; their English reads back.
    assert dump.blocks == len(blocks) + len(ps.TEXT_BLOCKS), dump
    assert (dump.strings[1001], dump.wide[1001]) == (b"No JRE found", "No JRE found")
    dump.strings = {i: v for i, v in dump.strings.items() if not ps.is_text_id(i)}
    dump.wide = {i: v for i, v in dump.wide.items() if not ps.is_text_id(i)}
    want = {i: STRING_TABLE.get(i, b"") for b in blocks for i in range(b * 16, b * 16 + 16)}
    wrong = {i: (dump.strings.get(i), want[i]) for i in want if dump.strings.get(i) != want[i]}
    assert not wrong, "id: (LoadStringA gave, packed) %r" % wrong
    assert set(dump.strings) == set(want), sorted(set(dump.strings) ^ set(want))
    wrong = {i: (dump.wide.get(i), want[i].decode()) for i in want if dump.wide.get(i) != want[i].decode()}
    assert not wrong, "id: (LoadStringW gave, packed) %r" % wrong
    print("string 10 through LoadStringW:", dump.wide[10], "through LoadStringA:", dump.strings[10])
    # With the launcher's own buffer sizes every packed setting arrives whole.
    for (i, limit), (ret, got) in dump.loads.items():
        expected = STRING_TABLE.get(i, b"")[:limit - 1]
        assert (ret, got) == (len(expected), expected), (i, limit, ret, got)
    assert dump.loads[(70, 64)][0] == 63  # one byte too many for the name buffer would be cut


def test_rcdata_is_byte_identical(prefix64, tmp_path, jar):
    out = tmp_path / "jar.exe"
    pack_ok("--out", out, "--example", HOST, "--jar", jar)
    dump = ps.resdump(prefix64, out)
    print(dump.rcdata)
    assert dump.rcdata == (jar.stat().st_size, hashlib.sha256(jar.read_bytes()).hexdigest()), dump
    empty = tmp_path / "empty.jar"
    empty.write_bytes(b"")
    pack_ok("--out", out, "--example", HOST, "--jar", empty)
    assert ps.resdump(prefix64, out).rcdata == (0, hashlib.sha256(b"").hexdigest())
    pack_ok("--out", out, "--example", HOST)
    assert ps.resdump(prefix64, out).rcdata is None


@pytest.mark.parametrize("colour,rgb", [("#ff0000", "ff0000"), ("#0040c0", "0040c0")])
def test_icon_is_the_first_icon_of_the_file(prefix64, tmp_path, colour, rgb):
    # The progress window takes its icon with ExtractIconA from the program's
    # file, as resdump does. (Under Xvfb without a window manager no caption is
    # drawn, so a screenshot cannot show a window icon.)
    icon = ps.make_icon(tmp_path / "app.ico", colour)
    out = tmp_path / "icon.exe"
    pack_ok("--out", out, "--example", HOST, "--icon", icon)
    dump = ps.resdump(prefix64, out)
    print(dump.icons, dump.icon)
    assert dump.icons == 1, dump
    assert dump.icon["center"] == rgb, dump.icon
    assert dump.icon["size"] == "32x32", dump.icon
    # The template's manifest and version information stay.
    assert dump.manifest == len((harness.ROOT / "resources" / "quill.manifest").read_bytes()), dump
    assert dump.version["ProductName"] == b"Quill", dump.version


def test_default_icon_is_the_projects(prefix64, tmp_path):
    out = tmp_path / "plain.exe"
    pack_ok("--out", out, "--example", HOST)
    packed = ps.resdump(prefix64, out)
    template = ps.resdump(prefix64, harness.TEMPLATE)
    assert packed.icons == 1 and packed.icon == template.icon, (packed.icon, template.icon)


def test_version_information_fields(prefix64, tmp_path):
    out = tmp_path / "version.exe"
    pack_ok("--out", out, "--example", HOST, "--version-info", b"product-name=Numo \xc3\x84pp \xe6\xb5\x8b",
            "--version-info", "company=Bracken & Sons", "--version-info", "product-version=2.5.1")
    dump = ps.resdump(prefix64, out)
    print(dump.version, dump.fixed)
    assert dump.version["ProductName"] == b"Numo \xc3\x84pp \xe6\xb5\x8b"
    assert dump.version["CompanyName"] == b"Bracken & Sons"
    assert dump.version["ProductVersion"] == b"2.5.1" and dump.version["FileVersion"] == b"2.5.1"
    assert dump.version["FileDescription"] == b"Numo"  # the application's name by default
    assert dump.fixed == {"file": "2.5.1.0", "product": "2.5.1.0"}, dump.fixed
    conf = tmp_path / "v.conf"
    conf.write_text("name = Numo\njmax = -1\nproduct-name = From File\nproduct-version = 3\n")
    pack_ok("--out", out, "--config", conf)
    dump = ps.resdump(prefix64, out)
    assert dump.version["ProductName"] == b"From File" and dump.fixed["product"] == "3.0.0.0", dump


TEMPLATE_VERSION = {"ProductName": b"Quill", "CompanyName": b"Quill", "ProductVersion": b"1.0.0.0",
                    "FileVersion": b"1.0.0.0", "FileDescription": b"Quill Java application launcher"}

# The product name holds a letter beyond ASCII, in UTF-8.
EVERY_VERSION_FIELD = [b"product-name=Numo \xc3\x84pp", "company=Bracken & Sons", "file-description=Numo number cruncher",
                       "copyright=(c) 2024 Bracken & Sons", "original-filename=numo-setup.exe",
                       "internal-name=numo", "product-version=1.2-SNAPSHOT", "file-version=1.2.0.31"]

VERSION_CASES = [
    # (id, packer arguments, fields Windows reads that differ from the
    # template's, numeric file version, numeric product version)
    ("defaults", ["--example", HOST],
     {"FileDescription": b"Numo", "OriginalFilename": b"Numo.exe", "InternalName": b"Numo.exe"}, "1.0.0.0", "1.0.0.0"),
    ("without_a_name_the_description_stays", ["--string", "3=-jar x.jar"],
     {"OriginalFilename": b"Numo.exe", "InternalName": b"Numo.exe"}, "1.0.0.0", "1.0.0.0"),
    ("snapshot_version", ["--example", HOST, "--version-info", "product-version=1.2-SNAPSHOT"],
     {"FileDescription": b"Numo", "OriginalFilename": b"Numo.exe", "InternalName": b"Numo.exe",
      "ProductVersion": b"1.2-SNAPSHOT", "FileVersion": b"1.2-SNAPSHOT"}, "1.2.0.0", "1.2.0.0"),
    ("file_version_of_its_own", ["--example", HOST, "--version-info", "file-version=3.1.4.1-rc2"],
     {"FileDescription": b"Numo", "OriginalFilename": b"Numo.exe", "InternalName": b"Numo.exe",
      "FileVersion": b"3.1.4.1-rc2"}, "3.1.4.1", "1.0.0.0"),
    ("every_field", ["--example", HOST] + [a for f in EVERY_VERSION_FIELD for a in ("--version-info", f)],
     {"ProductName": b"Numo \xc3\x84pp", "CompanyName": b"Bracken & Sons", "FileDescription": b"Numo number cruncher",
      "LegalCopyright": b"(c) 2024 Bracken & Sons", "OriginalFilename": b"numo-setup.exe", "InternalName": b"numo",
      "ProductVersion": b"1.2-SNAPSHOT", "FileVersion": b"1.2.0.31"}, "1.2.0.31", "1.2.0.0"),
    ("every_field_from_the_settings_file", ["--config", "version.conf"],
     {"ProductName": b"From File", "CompanyName": b"File Co", "FileDescription": b"Described",
      "LegalCopyright": b"(c) File Co", "OriginalFilename": b"orig.exe", "InternalName": b"internal",
      "ProductVersion": b"2024.10-beta", "FileVersion": b"7"}, "7.0.0.0", "2024.10.0.0"),
]

VERSION_CONF = ("name = Numo\nproduct-name = From File\ncompany = File Co\nfile-description = Described\n"
                "copyright = (c) File Co\noriginal-filename = orig.exe\ninternal-name = internal\n"
                "product-version = 2024.10-beta\nfile-version = 7\n")


@pytest.mark.parametrize("case", VERSION_CASES, ids=[c[0] for c in VERSION_CASES])
def test_version_information_as_windows_reads_it(prefix64, tmp_path, case):
    _, args, changed, file_version, product_version = case
    (tmp_path / "version.conf").write_text(VERSION_CONF, encoding="utf-8")
    out = tmp_path / "Numo.exe"
    pack_ok("--out", out, *[tmp_path / a if a == "version.conf" else a for a in args])
    dump = ps.resdump(prefix64, out)
    print(dump.version, dump.fixed)
    assert dump.version == dict(TEMPLATE_VERSION, **changed), dump.version
    assert dump.fixed == {"file": file_version, "product": product_version}, dump.fixed
    # The independent reader agrees.
    resources = pe(out).resources()
    fixed, strings = ps.version_info(resources[next(k for k in resources if k[0] == ps.RT_VERSION)][0])
    assert (ps.dotted(*fixed[:2]), ps.dotted(*fixed[2:])) == (file_version, product_version)
    assert {k: v.encode("utf-8") for k, v in strings.items()} == dump.version


def test_windows_packer_writes_the_same_bytes(prefix64, tmp_path, jar):
    exe = harness.WIN_BUILD / "quill-pack.exe"
    icon = ps.make_icon(tmp_path / "red.ico", "#ff0000")
    conf = tmp_path / "app.conf"
    # UTF-8 settings in the file and on the command line: the Windows packer's
    # own manifest makes its command line UTF-8 as the native one's is.
    conf.write_text("name = Numo \u03a9\u03bc\u03ad\u03b3\u03b1\njar = app.jar\nicon = red.ico\njmin = 1.8\n",
                    encoding="utf-8")
    # One output file name for both (it goes into the version information).
    (tmp_path / "native").mkdir()
    (tmp_path / "windows").mkdir()
    native = tmp_path / "native" / "Numo.exe"
    pack_ok("--out", native, "--config", conf, "--string", "20=\u6d4b\u8bd5 \U0001f600")
    windows = tmp_path / "windows" / "Numo.exe"
    w = prefix64.windows_path
    result = prefix64.run([exe, "--template", w(harness.TEMPLATE), "--out", w(windows), "--config", w(conf),
                           "--string", "20=\u6d4b\u8bd5 \U0001f600"])
    assert result.returncode == 0, result
    assert windows.read_bytes() == native.read_bytes()
    assert ps.strings_of(pe(windows))[20] == "\u6d4b\u8bd5 \U0001f600".encode()
    result = prefix64.run([exe, "--template", w(tmp_path / "app.jar"), "--out", w(windows)])
    assert result.returncode == 2 and b"no MZ header" in result.stderr, result


def test_windows_packer_finds_the_console_template_beside_itself(prefix64, tmp_path):
    # quill-pack.exe lies beside both templates in the build, as in a release.
    exe = harness.WIN_BUILD / "quill-pack.exe"
    (tmp_path / "native").mkdir()
    (tmp_path / "windows").mkdir()
    native = tmp_path / "native" / "Tool.exe"
    pack_ok("--out", native, "--console", "--string", "1=Tool")
    windows = tmp_path / "windows" / "Tool.exe"
    result = prefix64.run([exe, "--console", "--out", prefix64.windows_path(windows), "--string", "1=Tool",
                           "--default-icon", prefix64.windows_path(harness.ROOT / "resources" / "quill.ico")])
    assert result.returncode == 0, result
    assert windows.read_bytes() == native.read_bytes()
    assert subsystem(windows) == 3


def subsystem(path):
    packed = pe(path)
    return struct.unpack_from("<H", packed.data, packed.opt + 68)[0]


CONSOLE_TEMPLATE = harness.WIN_BUILD / "quill-console-template.exe"


def test_console_option_packs_the_console_template(tmp_path, jar):
    folders = [tmp_path / name for name in ("option", "file", "repacked", "windowed")]
    for folder in folders:
        folder.mkdir()
    by_option, by_file, repacked, windowed = (folder / "Tool.exe" for folder in folders)
    pack_ok("--out", by_option, "--console", "--example", HOST, "--jar", jar)
    conf = tmp_path / "tool.conf"
    conf.write_text("console = 1\njar = app.jar\n")
    pack_ok("--out", by_file, "--config", conf, "--example", HOST)
    template = ps.PeFile(CONSOLE_TEMPLATE.read_bytes())
    print("console template sections", template.sections)
    assert pe(by_option).sections[:-1] == template.sections
    assert subsystem(by_option) == 3 and subsystem(CONSOLE_TEMPLATE) == 3 and subsystem(harness.TEMPLATE) == 2
    assert by_file.read_bytes() == by_option.read_bytes()
    # A packed console launcher packed again stays one, --console or not.
    pack_ok("--template", by_option, "--out", repacked, "--example", HOST, "--jar", jar)
    assert repacked.read_bytes() == by_option.read_bytes()
    pack_ok("--out", windowed, "--example", HOST, "--jar", jar)
    assert subsystem(windowed) == 2


# --- a packed launcher at work ----------------------------------------------------------

def url_encode(text):
    safe = b"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~"
    return "".join(chr(b) if b in safe else "%%%02X" % b for b in text)


@pytest.fixture
def runtime64(wine64):
    """A registered stand-in runtime 1.8, so that a launcher run needs no box."""
    register_runtime(wine64, "1.8", "C:\\pack\\jre8")
    return wine64


# The name becomes part of the temporary folder's name, so it holds only
# characters a file name can (the double quote is in args). Texts are UTF-8.
SETTINGS_CONF = (b"name = Numo & Co 'Q' 100% #1 \xce\xa9\xe6\xb5\x8b\n"
                 b"reqf =\n"
                 b"args = -Dx=\"a b\xc3\xa9\" -jar \"%s\" \\\\srv\\share\n"
                 b"jmin = 1.8\n"
                 b"jmax = 17.2\n"
                 b"host32 = 127.0.0.8\n"
                 b"path32 = /rt/x86.zip\n"
                 b"host64 = " + HOST.encode() + b"\n"
                 b"path64 = /rt/x64.zip?v=1\n"
                 b"jdir = \\Caf\xc3\xa9 Apps \xf0\x9f\x98\x80\n"
                 b"temp = my app.jar\n"
                 b"strp = 0\n"
                 b"cwd = 0\n")


def expected_settings_lines():
    name = b"Numo & Co 'Q' 100% #1 \xce\xa9\xe6\xb5\x8b"
    args = b'-Dx="a b\xc3\xa9" -jar "%s" \\\\srv\\share'
    jdir = b"\\Caf\xc3\xa9 Apps \xf0\x9f\x98\x80"
    h = djb2([name, b"", args, b"1", b"8", b"17", b"2", b"2", jdir, b"my app.jar", b"0", b"0"])
    lines = [b"cwd: 0", b"name: " + name, b"reqf: ", b"temp: my app.jar", b"strp: 0", b"args: " + args,
             b"jmin: 1.8", b"jmax: 17.2", b"jdir: " + jdir,
             b"url: http://%s/rt/x64.zip?v=1?appName=%s&arch=win64&appHash=%d" % (HOST.encode(),
                                                                                  url_encode(name).encode(), h)]
    return [line.decode("utf-8") for line in lines]


def run_launcher(prefix, exe):
    """Runs with standard output in a file, so the launcher logs to quill_log.txt."""
    result = prefix.run([exe], cwd=exe.parent, stdout_path=exe.parent / "stdout.txt", timeout=90)
    lines = [line for line in harness.read_log(exe.parent / "quill_log.txt") if line]
    return result.returncode, lines


def assert_logs_settings(lines):
    want = expected_settings_lines()
    start = lines.index("Loaded info from string table:")
    got = lines[start + 1:]
    positions = [got.index(line) if line in got else None for line in want]
    missing = [line for line, at in zip(want, positions) if at is None]
    assert not missing, "missing %r in %r" % (missing, lines)
    assert positions == sorted(positions), lines


def test_packed_launcher_logs_its_settings(runtime64, app_dir, jar):
    conf = app_dir.parent / "numo-settings.conf"
    conf.write_bytes(SETTINGS_CONF)
    exe = app_dir / "Numo.exe"
    pack_ok("--out", exe, "--config", conf, "--jar", jar)
    status, lines = run_launcher(runtime64, exe)
    print("\n".join(lines))
    assert status == 0, lines
    assert_logs_settings(lines)
    assert lines[-1] == "main() returning with exit code 0", lines[-3:]
    # The stand-in runtime read the extracted application: RCDATA 1 intact.
    reports = [line for line in lines if line.startswith("STANDIN jar=")]
    assert len(reports) == 1, lines
    assert reports[0].endswith("\\my app.jar size=%d sha256=%s" % (jar.stat().st_size, harness.sha256_file(jar))), \
        reports


def test_signed_launcher_verifies_and_still_runs(runtime64, app_dir, jar, tmp_path):
    conf = app_dir.parent / "numo-settings.conf"
    conf.write_bytes(SETTINGS_CONF)
    # The unsigned and the repacked file share their name (OriginalFilename).
    (tmp_path / "unsigned").mkdir()
    (tmp_path / "repacked").mkdir()
    unsigned = tmp_path / "unsigned" / "Numo.exe"
    pack_ok("--out", unsigned, "--config", conf, "--jar", jar)
    key, cert = tmp_path / "key.pem", tmp_path / "cert.pem"
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                    "-days", "2", "-subj", "/CN=Quill Test Signing"], check=True, capture_output=True, timeout=60)
    signed = app_dir / "Numo.exe"
    sign = subprocess.run(["osslsigncode", "sign", "-certs", cert, "-key", key, "-n", "Numo", "-h", "sha256",
                           "-in", unsigned, "-out", signed], capture_output=True, text=True, timeout=60)
    assert sign.returncode == 0, sign
    verify = subprocess.run(["osslsigncode", "verify", "-in", signed, "-CAfile", cert], capture_output=True,
                            text=True, timeout=60)
    print(verify.stdout[-1500:])
    assert verify.returncode == 0 and "Signature verification: ok" in verify.stdout, verify
    assert ps.PeFile(signed.read_bytes()).directory(4)[1] > 0
    # The check can fail: the same file with one resource byte changed does not verify.
    tampered = bytearray(signed.read_bytes())
    s = ps.PeFile(bytes(tampered)).sections[-1]
    tampered[s["roff"] + s["vsize"] - 1] ^= 0xFF
    (tmp_path / "tampered.exe").write_bytes(bytes(tampered))
    bad = subprocess.run(["osslsigncode", "verify", "-in", tmp_path / "tampered.exe", "-CAfile", cert],
                         capture_output=True, text=True, timeout=60)
    assert bad.returncode != 0, bad.stdout
    status, lines = run_launcher(runtime64, signed)
    assert status == 0, lines
    assert_logs_settings(lines)
    # Repacking a signed launcher drops the signature that no longer fits.
    repacked = tmp_path / "repacked" / "Numo.exe"
    pack_ok("--template", signed, "--out", repacked, "--config", conf, "--jar", jar)
    assert ps.PeFile(repacked.read_bytes()).directory(4) == (0, 0)
    assert repacked.read_bytes() == unsigned.read_bytes()
