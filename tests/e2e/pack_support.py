"""Helpers for the packer's tests: running tools/quill-pack with raw byte
arguments, reading a PE32 file's sections and resources independently of the
packer's own code, icons drawn with ImageMagick, and the resdump fixture."""
import os
import struct
import subprocess
from pathlib import Path

import harness

RESDUMP = harness.FIXTURES / "resdump.exe"
RT_ICON, RT_STRING, RT_RCDATA, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 6, 10, 14, 16, 24

# What the launcher reads of each string (its buffer, including the NUL).
LOAD_LIMITS = {1: 64, 2: 128, 3: 4096, 4: 11, 5: 11, 6: 11, 7: 11, 8: 256, 9: 256, 10: 256, 11: 256,
               12: 256, 13: 128, 14: 11, 15: 11, 16: 65, 17: 65}


class Packed:
    def __init__(self, returncode, stdout, stderr):
        self.returncode = returncode
        self.stdout = stdout
        self.stderr = stderr.decode("utf-8", "replace")

    def __repr__(self):
        return "Packed(rc=%r, stderr=%r)" % (self.returncode, self.stderr)


def quill_pack(*args, cwd=None):
    """Runs tools/quill-pack; args may be str, bytes or Path."""
    argv = [str(harness.QUILL_PACK)]
    for a in args:
        argv.append(a if isinstance(a, bytes) else os.fsencode(str(a)))
    proc = subprocess.run([os.fsencode(a) if isinstance(a, str) else a for a in argv], cwd=cwd,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          env=dict(os.environ, QUILL_BUILD=str(harness.BUILD)), timeout=120)
    return Packed(proc.returncode, proc.stdout, proc.stderr)


def string_args(strings):
    return [b"--string=%d=%s" % (i, v if isinstance(v, bytes) else v.encode()) for i, v in sorted(strings.items())]


# --- reading a PE32 file -----------------------------------------------------------

class PeFile:
    """The headers, sections and resource tree of a PE32 file."""

    def __init__(self, data):
        self.data = data
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        assert data[pe:pe + 4] == b"PE\0\0"
        self.coff = pe + 4
        self.section_count = struct.unpack_from("<H", data, self.coff + 2)[0]
        optional_size = struct.unpack_from("<H", data, self.coff + 16)[0]
        self.opt = self.coff + 20
        self.magic = struct.unpack_from("<H", data, self.opt)[0]
        self.section_alignment, self.file_alignment = struct.unpack_from("<II", data, self.opt + 32)
        self.size_of_image, self.size_of_headers, self.checksum = struct.unpack_from("<III", data, self.opt + 56)
        self.checksum_offset = self.opt + 64
        self.sections = []
        for i in range(self.section_count):
            h = self.opt + optional_size + 40 * i
            name = data[h:h + 8].rstrip(b"\0").decode()
            vsize, va, rsize, roff = struct.unpack_from("<IIII", data, h + 8)
            chars = struct.unpack_from("<I", data, h + 36)[0]
            self.sections.append(dict(name=name, vsize=vsize, va=va, rsize=rsize, roff=roff, chars=chars))

    def directory(self, index):
        return struct.unpack_from("<II", self.data, self.opt + 96 + 8 * index)

    def offset(self, rva):
        for s in self.sections:
            if s["va"] <= rva < s["va"] + max(s["vsize"], s["rsize"]):
                return rva - s["va"] + s["roff"]
        raise ValueError("rva %#x in no section" % rva)

    def resources(self):
        """{(type, name, language): (data, codepage)}; texts as str, ids as int."""
        rva, size = self.directory(2)
        out = {}
        if not size:
            return out
        base = self.offset(rva)
        d = self.data

        def key(field):
            if field & 0x80000000:
                o = base + (field & 0x7FFFFFFF)
                n = struct.unpack_from("<H", d, o)[0]
                return d[o + 2:o + 2 + 2 * n].decode("utf-16le")
            return field

        def walk(at, path):
            named, ids = struct.unpack_from("<HH", d, base + at + 12)
            for i in range(named + ids):
                name, target = struct.unpack_from("<II", d, base + at + 16 + 8 * i)
                if target & 0x80000000:
                    walk(target & 0x7FFFFFFF, path + [key(name)])
                else:
                    data_rva, data_size, codepage = struct.unpack_from("<III", d, base + target)
                    o = self.offset(data_rva)
                    out[tuple(path + [key(name)])] = (d[o:o + data_size], codepage)

        walk(0, [])
        return out


def pe_checksum(data, checksum_offset):
    total = 0
    for i in range(0, len(data) - 1, 2):
        if i in (checksum_offset, checksum_offset + 2):
            continue
        total += data[i] | (data[i + 1] << 8)
        total = (total & 0xFFFF) + (total >> 16)
    if len(data) % 2:
        total += data[-1]
        total = (total & 0xFFFF) + (total >> 16)
    total = (total & 0xFFFF) + (total >> 16)
    return (total + len(data)) & 0xFFFFFFFF


# The string blocks (id // 16 + 1) that hold the launcher's texts, one string
# table per language (ids 992 to 1071): the template's, kept by the packer.
TEXT_BLOCKS = range(63, 68)


def is_text_id(string_id):
    return string_id // 16 + 1 in TEXT_BLOCKS


def settings_of(pe):
    """strings_of without the blocks of the launcher's texts."""
    return {i: v for i, v in strings_of(pe).items() if not is_text_id(i)}


def text_tables_of(pe):
    """{(block, language): bytes} of the launcher's texts' string tables."""
    return {(block, lang): data for (rtype, block, lang), (data, _cp) in pe.resources().items()
            if rtype == RT_STRING and block in TEXT_BLOCKS}


def strings_of(pe):
    """{id: bytes} from the string table, its UTF-16 texts as UTF-8 (ids in
    present blocks with length 0 are included as b"")."""
    out = {}
    for (rtype, block, _lang), (data, _cp) in pe.resources().items():
        if rtype != RT_STRING:
            continue
        at = 0
        for index in range(16):
            n = struct.unpack_from("<H", data, at)[0]
            text = data[at + 2:at + 2 + 2 * n].decode("utf-16le")
            at += 2 + 2 * n
            out[(block - 1) * 16 + index] = text.encode("utf-8")
    return out


# --- icons ---------------------------------------------------------------------------

def make_icon(path, colour, sizes=(48, 32, 16)):
    """A solid-colour .ico with one image per size, drawn by ImageMagick."""
    biggest = max(sizes)
    subprocess.run(["convert", "-size", "%dx%d" % (biggest, biggest), "xc:" + colour, "-define",
                    "icon:auto-resize=" + ",".join(str(s) for s in sizes), str(path)], check=True, timeout=60)
    return Path(path)


# --- resdump -------------------------------------------------------------------------

class Dump:
    """resdump's report: strings {id: bytes} (LoadStringA in a UTF-8 process),
    wide {id: str} (LoadStringW), loads {(id, limit): (ret, bytes)}, rcdata,
    manifest, icons, icon, version {key: bytes}, fixed."""

    def __init__(self, text):
        self.text = text
        self.blocks = None
        self.strings, self.wide, self.loads, self.version = {}, {}, {}, {}
        self.rcdata = self.manifest = self.icon = self.fixed = None
        self.icons = 0
        for line in text.splitlines():
            words = line.split(" ")
            fields = dict(w.split("=", 1) for w in words if "=" in w)
            if words[0] == "blocks":
                self.blocks = int(words[1])
            elif words[0] == "string":
                self.strings[int(words[1])] = bytes.fromhex(fields["hex"])
            elif words[0] == "wide":
                units = bytes.fromhex(fields["hex"])
                assert len(units) == 2 * int(fields["len"]), line
                self.wide[int(words[1])] = units.decode("utf-16-le")
            elif words[0] == "load":
                self.loads[(int(words[1]), int(fields["limit"]))] = (int(fields["ret"]), bytes.fromhex(fields["hex"]))
            elif words[0] == "rcdata":
                self.rcdata = None if words[2] == "absent" else (int(fields["size"]), fields["sha256"])
            elif words[0] == "manifest":
                self.manifest = None if words[2] == "absent" else int(fields["size"])
            elif words[0] == "icons":
                self.icons = int(words[1])
            elif words[0] == "icon":
                self.icon = fields
            elif words[0] == "version" and "=" in line:
                key, value = line[len("version "):].split("=", 1)
                self.version[key] = bytes.fromhex(value)
            elif words[0] == "fixed":
                self.fixed = fields

    def __repr__(self):
        return "Dump(%s)" % self.text[-3000:]


def resdump(prefix, exe, loads=()):
    """What Windows (Wine) reads from exe's resources."""
    out = Path(exe).parent / (Path(exe).name + ".resdump.txt")
    result = prefix.run([RESDUMP, prefix.windows_path(exe)] + ["%d:%d" % load for load in loads], stdout_path=out)
    assert result.returncode == 0, result
    return Dump(out.read_bytes().decode("ascii"))


# --- the resource compiler, for comparison ---------------------------------------------

def rc_wide_literal(value):
    """UTF-8 bytes -> an .rc wide string literal of their UTF-16 units (a
    character beyond U+FFFF as its surrogate pair)."""
    units = value.decode("utf-8").encode("utf-16-le")
    return 'L"' + "".join("\\x%04x" % int.from_bytes(units[i:i + 2], "little") for i in range(0, len(units), 2)) + '"'


def read_res_file(data):
    """A compiled .res file -> {(type, name, language): bytes}."""
    out = {}
    at = 0

    def ident(pos):
        if struct.unpack_from("<H", data, pos)[0] == 0xFFFF:
            return struct.unpack_from("<H", data, pos + 2)[0], pos + 4
        end = pos
        while struct.unpack_from("<H", data, end)[0] != 0:
            end += 2
        return data[pos:end].decode("utf-16le"), end + 2

    while at + 8 <= len(data):
        size, header = struct.unpack_from("<II", data, at)
        rtype, pos = ident(at + 8)
        name, pos = ident(pos)
        pos = (pos + 3) & ~3
        language = struct.unpack_from("<H", data, pos + 6)[0]
        if size or rtype:
            out[(rtype, name, language)] = data[at + header:at + header + size]
        at = (at + header + size + 3) & ~3
    return out


# --- the version resource (VS_VERSIONINFO), read independently ---------------------------

def version_info(data):
    """A version resource -> (fixed, strings): fixed the four version words
    (file MS, file LS, product MS, product LS), strings {key: text} of its
    first string table."""

    def node(at):
        length, value_length, kind = struct.unpack_from("<HHH", data, at)
        end = at + length
        p = at + 6
        key_end = p
        while struct.unpack_from("<H", data, key_end)[0] != 0:
            key_end += 2
        key = data[p:key_end].decode("utf-16le")
        p = (key_end + 2 + 3) & ~3
        value_bytes = value_length * 2 if kind == 1 else value_length
        value = data[p:p + value_bytes]
        children = []
        c = (p + value_bytes + 3) & ~3
        while c < end:
            child = node(c)
            children.append(child)
            c = (c + child["length"] + 3) & ~3
        return {"key": key, "kind": kind, "value": value, "children": children, "length": length}

    root = node(0)
    assert root["key"] == "VS_VERSION_INFO", root["key"]
    signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<IIIIII", root["value"], 0)
    assert signature == 0xFEEF04BD, hex(signature)
    strings = {}
    for child in root["children"]:
        if child["key"] == "StringFileInfo" and child["children"]:
            for entry in child["children"][0]["children"]:
                strings[entry["key"]] = entry["value"].decode("utf-16le").rstrip("\0")
    return (file_ms, file_ls, product_ms, product_ls), strings


def dotted(ms, ls):
    return "%d.%d.%d.%d" % (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
