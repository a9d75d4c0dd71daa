"""Running the real launcher under Wine: private prefixes with a Wine server kept
alive, an Xvfb display, registry and environment helpers, stand-in runtimes
and launchers packed with chosen settings.

Everything lives below the build folder ($QUILL_BUILD, default ./build)."""
import hashlib
import os
import re
import shutil
import subprocess
import tempfile
import time
from pathlib import Path

import space_check

ROOT = Path(__file__).resolve().parents[2]
BUILD = Path(os.environ.get("QUILL_BUILD", ROOT / "build")).resolve()
WIN_BUILD = BUILD / "win"
FIXTURES = WIN_BUILD / "fixtures"
TEMPLATE = WIN_BUILD / "quill-template.exe"
QUILL_PACK = ROOT / "tools" / "quill-pack"
E2E_ROOT = BUILD / "e2e"
WORKER = os.environ.get("PYTEST_XDIST_WORKER", "main")

BASE_ENV = {
    "WINEDEBUG": "-all",
    "WINEDLLOVERRIDES": "mscoree,mshtml=",
    "LANG": "en_US.UTF-8",
}


class Result:
    def __init__(self, returncode, stdout, stderr):
        self.returncode = returncode
        self.stdout = stdout
        self.stderr = stderr

    def __repr__(self):
        return "Result(rc=%r, stdout=%r, stderr=%r)" % (self.returncode, self.stdout[-2000:], self.stderr[-2000:])


class WinePrefix:
    """One Wine prefix with its own Wine server, reused across tests."""

    def __init__(self, path, arch="win64"):
        self.path = Path(path)
        self.arch = arch
        self.display = None

    # --- life cycle -------------------------------------------------------
    def env(self, extra=None):
        env = dict(os.environ)
        env.update(BASE_ENV)
        env["WINEPREFIX"] = str(self.path)
        if self.arch == "win32":
            env["WINEARCH"] = "win32"
        if self.display:
            env["DISPLAY"] = self.display
        else:
            env.pop("DISPLAY", None)
        if extra:
            for key, value in extra.items():
                if value is None:
                    env.pop(key, None)
                else:
                    env[key] = value
        return env

    def ensure(self):
        if not (self.path / "system.reg").exists():
            if self.path.exists():
                shutil.rmtree(self.path)
            self.path.parent.mkdir(parents=True, exist_ok=True)
            space_check.require(self.path.parent, space_check.PREFIX_BYTES[self.arch],
                                "a new %s Wine prefix" % self.arch)
            subprocess.run(["wineboot", "-i"], env=self.env(), check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
            subprocess.run(["wineserver", "-w"], env=self.env(), timeout=300)
        # Keeps a server alive for the prefix; it exits with 2 when one already
        # runs, which is just as good.
        subprocess.run(["wineserver", "-p"], env=self.env(), timeout=60)
        # The first program started in a prefix brings up Wine's background
        # services, which keep the standard handles they inherit for as long
        # as the server lives: start them on /dev/null, not on a test's files.
        subprocess.run(["wine", "cmd.exe", "/c", "exit", "0"], env=self.env(), stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
        return self

    def close(self):
        subprocess.run(["wineserver", "-k"], env=self.env(), timeout=60)

    # --- paths ------------------------------------------------------------
    @property
    def drive_c(self):
        return self.path / "drive_c"

    def unix_path(self, windows_path):
        """C:\\a\\b -> <prefix>/drive_c/a/b; Z:\\x -> /x."""
        drive, rest = windows_path[0].upper(), windows_path[2:].replace("\\", "/").lstrip("/")
        if drive == "C":
            return self.drive_c / rest
        if drive == "Z":
            return Path("/") / rest
        raise ValueError("no Unix path for " + windows_path)

    @staticmethod
    def windows_path(unix_path):
        unix_path = str(Path(unix_path).resolve())
        return "Z:" + unix_path.replace("/", "\\")

    def c_path(self, unix_path):
        """The C: path of a file inside drive_c."""
        rel = Path(unix_path).resolve().relative_to(self.drive_c.resolve())
        return "C:\\" + str(rel).replace("/", "\\")

    def local_app_data(self):
        """%LOCALAPPDATA% of the prefix (the log's other place): (Windows path,
        Unix path)."""
        local = self.run(["cmd", "/c", "echo", "%LOCALAPPDATA%"]).stdout.decode("utf-8").strip()
        return local, self.unix_path(local)

    # --- running programs -------------------------------------------------
    def run(self, args, env=None, cwd=None, timeout=120, stdout_path=None):
        """Runs a Windows program to its end. Output goes through files, since a
        Wine helper process may hold an inherited pipe open long after the end."""
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            target = open(stdout_path, "wb") if stdout_path else out
            try:
                proc = subprocess.run(["wine"] + [a if isinstance(a, bytes) else str(a) for a in args], env=self.env(env), cwd=cwd,
                                      stdin=subprocess.DEVNULL, stdout=target, stderr=err, timeout=timeout)
            finally:
                if stdout_path:
                    target.close()
            out.seek(0)
            err.seek(0)
            stdout = open(stdout_path, "rb").read() if stdout_path else out.read()
            return Result(proc.returncode, stdout, err.read())

    def start(self, args, env=None, cwd=None, stdout_path=None, stderr_path=None):
        """Starts a Windows program and returns the Popen (for tests that drive
        its windows meanwhile). Standard output goes to a file: /dev/null would
        count as a console under Wine. Wine's own messages (standard error,
        shared by the processes the program starts) are dropped unless
        stderr_path names a file for them."""
        if stdout_path is None:
            E2E_ROOT.mkdir(parents=True, exist_ok=True)
            handle, stdout_path = tempfile.mkstemp(prefix="stdout-", dir=E2E_ROOT)
            os.close(handle)
        stdout = open(stdout_path, "wb")
        stderr = open(stderr_path, "wb") if stderr_path else subprocess.DEVNULL
        proc = subprocess.Popen(["wine"] + [str(a) for a in args], env=self.env(env), cwd=cwd,
                                stdin=subprocess.DEVNULL, stdout=stdout, stderr=stderr)
        stdout.close()
        if stderr_path:
            stderr.close()
        return proc

    # --- registry -----------------------------------------------------------
    def reg(self, *args, check=True):
        result = self.run(["reg"] + list(args), timeout=60)
        if check and result.returncode != 0:
            raise RuntimeError("wine reg %s failed: %r" % (" ".join(args), result))
        return result

    @staticmethod
    def _view(view):
        return ["/reg:%d" % view] if view else []

    def reg_add(self, key, name, value, kind="REG_SZ", view=None):
        args = ["add", key, "/f", "/t", kind, "/d", value] + self._view(view)
        args[2:2] = ["/v", name] if name is not None else ["/ve"]
        self.reg(*args)

    def reg_add_key(self, key, view=None):
        self.reg("add", key, "/f", *self._view(view))

    def reg_delete(self, key, name=None, view=None):
        args = ["delete", key, "/f"] + self._view(view)
        if name is not None:
            args[2:2] = ["/v", name]
        self.reg(*args, check=False)

    def reg_query(self, key, name, view=None):
        """The value's data as text, or None when absent."""
        result = self.reg("query", key, "/v", name, *self._view(view), check=False)
        if result.returncode != 0:
            return None
        for line in result.stdout.decode("utf-8", "replace").splitlines():
            parts = line.strip().split(None, 2)
            if len(parts) >= 2 and parts[0].lower() == name.lower() and parts[1].startswith("REG_"):
                return parts[2] if len(parts) == 3 else ""
        return None

    def reg_text(self, key, name):
        """The exact text of the REG_SZ value name of key, or None. ("reg
        query" prints in the console's code page, which loses characters
        outside it; an export is UTF-16.)"""
        handle, path = tempfile.mkstemp(suffix=".reg", dir=self.drive_c)
        os.close(handle)
        try:
            if self.reg("export", key, self.c_path(path), "/y", check=False).returncode != 0:
                return None
            text = Path(path).read_bytes().decode("utf-16")
        finally:
            os.unlink(path)
        prefix = '"%s"="' % name.replace("\\", "\\\\").replace('"', '\\"')
        for line in text.splitlines():
            if line.lower().startswith(prefix.lower()) and line.endswith('"'):
                return re.sub(r'\\(.)', r"\1", line[len(prefix):-1])
        return None

    def reg_import(self, text, view=None):
        """Imports .reg text (REGEDIT4 syntax, [-KEY] deletes a key)."""
        with tempfile.NamedTemporaryFile("w", suffix=".reg", delete=False, dir=self.drive_c) as f:
            f.write("REGEDIT4\n\n" + text + "\n")
            name = f.name
        try:
            self.reg("import", self.c_path(name), *self._view(view))
        finally:
            os.unlink(name)

    def clean_runtime_state(self):
        """Removes the registry keys and values that runtime discovery and
        path registration read or write, in both views. (Wine's "reg import"
        ignores [-KEY] lines, so a small Windows program deletes the trees.)"""
        result = self.run([FIXTURES / "jredriver.exe", "--clean-registry"], timeout=60)
        if result.returncode != 0:
            raise RuntimeError("registry clean-up failed: %r" % result)
        self.reg_delete("HKEY_CURRENT_USER\\Environment", "QUILL_PATH")


# --- helpers used by many tests ------------------------------------------------

def sha256_file(path):
    return hashlib.sha256(Path(path).read_bytes()).hexdigest()


def djb2(texts):
    """The launcher's settings hash: djb2 over the bytes of the texts in
    turn, kept to 32 bits."""
    h = 5381
    for text in texts:
        for b in text:
            h = (h * 33 + b) & 0xFFFFFFFF
    return h


def fresh_app_dir(prefix, name):
    """An empty folder C:\\apps\\<name> in the prefix, for a packed launcher."""
    folder = prefix.drive_c / "apps" / name
    if folder.exists():
        shutil.rmtree(folder)
    folder.mkdir(parents=True)
    return folder


def pack(out, jar=None, strings=None, example_host=None, icon=None, extra_args=()):
    """Packs a launcher with tools/quill-pack. strings maps id -> bytes or str."""
    args = [str(QUILL_PACK), "--out", str(out)]
    if example_host is not None:
        args += ["--example", example_host]
    if jar is not None:
        args += ["--jar", str(jar)]
    if icon is not None:
        args += ["--icon", str(icon)]
    for string_id, value in sorted((strings or {}).items()):
        raw = value if isinstance(value, bytes) else value.encode("utf-8")
        args.append(b"--string=" + str(string_id).encode() + b"=" + raw)
    args.extend(extra_args)
    subprocess.run([os.fsencode(a) if isinstance(a, str) else a for a in args], check=True,
                   env=dict(os.environ, QUILL_BUILD=str(BUILD)))
    return Path(out)


def read_log(path, wait=0.0):
    """The log's lines (text, UTF-8 as the launcher writes it), waiting up to
    `wait` seconds for it."""
    path = Path(path)
    deadline = time.time() + wait
    while not path.exists() and time.time() < deadline:
        time.sleep(0.05)
    return path.read_bytes().decode("utf-8", "replace").replace("\r\n", "\n").split("\n")


def wait_for(predicate, timeout=20.0, interval=0.1, what="condition"):
    deadline = time.time() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.time() > deadline:
            raise AssertionError("timed out after %.1f s waiting for %s" % (timeout, what))
        time.sleep(interval)


def end_server(proc, work=None):
    """Ends a server process a test started on the Unix side (terminate, then
    kill after 10 s) and removes its work folder."""
    if proc and proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
    if work:
        shutil.rmtree(work, ignore_errors=True)


class StartedProgram:
    """For a helper that keeps the Popen of a program it started (prefix.start)
    in self.proc: waiting for its end, ending it when a test gives up, and
    reading the log it writes to self.log_path."""
    proc = None
    exit_timeout = 60
    log_path = None

    def log(self):
        """The lines of the program's log, waiting up to five seconds for it."""
        return read_log(self.log_path, wait=5)

    def wait_exit(self, timeout=None):
        try:
            return self.proc.wait(timeout=timeout or self.exit_timeout)
        except Exception:
            self.proc.kill()
            raise

    def kill(self):
        if self.proc and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait(timeout=10)


class Display:
    """A private Xvfb display."""

    def __init__(self):
        self.proc = None
        self.name = None

    def start(self):
        read_fd, write_fd = os.pipe()
        self.proc = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1024x768x24",
                                      "-nolisten", "tcp"], pass_fds=(write_fd,),
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        number = b""
        with os.fdopen(read_fd, "rb") as r:
            while not number.endswith(b"\n"):
                chunk = r.read(1)
                if not chunk:
                    break
                number += chunk
        self.name = ":" + number.decode().strip()
        return self

    def screenshot(self, path):
        Path(path).parent.mkdir(parents=True, exist_ok=True)
        subprocess.run(["import", "-display", self.name, "-window", "root", str(path)], check=True, timeout=30)
        return Path(path)

    def stop(self):
        if self.proc:
            self.proc.terminate()
            self.proc.wait(timeout=10)


# --- the stand-in Java runtime ---------------------------------------------------

STANDIN = FIXTURES / "standin"
# The same stand-in built for 64-bit Windows.
STANDIN64 = FIXTURES / "standin64"
UIDRIVER = FIXTURES / "uidriver.exe"


def escape_bytes(data):
    """bytes -> the escaped text of standin.ini values."""
    if isinstance(data, str):
        data = data.encode("utf-8")
    out = []
    for b in data:
        if b == 0x5C:
            out.append("\\\\")
        elif b == 0x0A:
            out.append("\\n")
        elif b == 0x0D:
            out.append("\\r")
        elif 0x20 <= b < 0x7F and b != 0x7C:
            out.append(chr(b))
        else:
            out.append("\\x%02x" % b)
    return "".join(out)


def install_standin(prefix, home, java_version=None, bits=32, release=None, **settings):
    """Puts a stand-in runtime at <home>\\bin (home is a C:\\ path) and returns the
    Unix path of its bin folder: the 32-bit build, or the 64-bit one for bits=64.
    settings become standin.ini lines: bytes values are escaped, others written
    as they are; version_pieces takes a list of bytes and delays in
    milliseconds. release, when given, is the text (str or bytes) of a release
    file in the home."""
    bin_dir = prefix.unix_path(home) / "bin"
    bin_dir.mkdir(parents=True, exist_ok=True)
    for exe in ("javaw.exe", "java.exe"):
        shutil.copyfile((STANDIN64 if bits == 64 else STANDIN) / exe, bin_dir / exe)
    if release is not None:
        (bin_dir.parent / "release").write_bytes(release if isinstance(release, bytes) else release.encode())
    lines = []
    for key, value in settings.items():
        if key == "version_pieces":
            value = "|".join(escape_bytes(v) if isinstance(v, (bytes, str)) else str(v) for v in value)
        elif isinstance(value, bytes):
            value = escape_bytes(value)
        lines.append("%s=%s" % (key, value))
    (bin_dir / "standin.ini").write_text("\n".join(lines) + "\n")
    if java_version is not None:
        (bin_dir / "java_version").write_bytes(java_version if isinstance(java_version, bytes) else java_version.encode())
    starts = bin_dir / "standin_starts.log"
    if starts.exists():
        starts.unlink()
    return bin_dir


def standin_starts(bin_dir):
    """The command lines the stand-in in bin_dir was started with."""
    log = Path(bin_dir) / "standin_starts.log"
    return log.read_text(errors="replace").splitlines() if log.exists() else []


def uidriver(prefix, *args, timeout=60):
    """Runs the UI driver; returns (exit status, its output as text). The
    driver speaks UTF-8: arguments in, window texts out."""
    result = prefix.run([UIDRIVER] + list(args), timeout=timeout)
    return result.returncode, result.stdout.decode("utf-8", "replace")


def parse_dump(text):
    """uidriver dump output -> (window dict, [control dicts])."""
    import re
    window, controls = None, []
    for line in text.replace("\r\n", "\n").split("\n"):
        pass
    # Control texts may span lines (a message box's text holds line breaks), so
    # split on the line starts the driver writes instead.
    entries = re.split(r"\n(?=(?:WINDOW|CONTROL) )", "\n" + text.replace("\r\n", "\n").strip("\n"))
    for entry in entries:
        entry = entry.strip("\n")
        if not entry:
            continue
        fields = dict((k, v) for k, v in re.findall(r"(\w+)=<(.*?)>(?= \w+=|$)", entry, re.S))
        fields.update((k, v) for k, v in re.findall(r"(\w+)=([^<\s][^\s]*)", entry) if k not in fields)
        if entry.startswith("WINDOW"):
            window = fields
        else:
            controls.append(fields)
    return window, controls
