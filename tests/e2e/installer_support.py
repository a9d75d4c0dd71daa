"""Helpers for the installer-mode tests: runtime archives made with zipfile,
a launcher packed for a test server, and one installer run driven through the
UI driver, the bar probe and screenshots."""
import contextlib
import hashlib
import os
import random
import re
import shutil
import socket
import subprocess
import time
import zipfile
from io import BytesIO
from pathlib import Path

import pytest

import harness
from http_test_server import HttpTestServer, Reply, bind_loopback

WINDOW_CLASS = "tZhZHyWP9200HzDgoWXSsme0bWe63thJ"
WINDOW_TITLE = "QUILL AUTODEPLOYER~"
BARPROBE = harness.FIXTURES / "barprobe.exe"
ROOT = Path(__file__).resolve().parents[2]
DOC_IMAGES = ROOT / "docs" / "images"

# Colour classes of the statuses, as (red, green, blue).
ERROR = (255, 0, 0)
READY = (0, 128, 96)
ACTION = (0, 128, 192)
WAITING = (128, 128, 128)


# --- the prefix ----------------------------------------------------------------------

THEME_KEY = "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\ThemeManager"


@contextlib.contextmanager
def classic_theme(prefix):
    """Wine themes every common control, and a themed progress bar ignores
    PBM_SETBARCOLOR (Windows draws a program without a common-controls 6
    manifest classic): the theme is off while a test looks at colours."""
    prefix.reg_add(THEME_KEY, "ThemeActive", "0")
    try:
        yield prefix
    finally:
        prefix.reg_delete(THEME_KEY, "ThemeActive")


@pytest.fixture
def wine(wine64):
    """The 64-bit prefix (as wine64) with the theme off for the test."""
    with classic_theme(wine64):
        yield wine64


def sha256(data):
    return hashlib.sha256(data).hexdigest()


# --- archives --------------------------------------------------------------------

def padding_bytes(size, seed=7):
    """The random bytes of an archive's jre/lib/padding.bin."""
    return random.Random(seed).randbytes(size)


def runtime_zip(padding=0, seed=7, total=None, files=0, home="jre"):
    """A runtime archive made with zipfile: folder entries <home>/ and
    <home>/bin/, <home>/bin/javaw.exe (a copy of the stand-in runtime) and,
    with padding or files, the folder <home>/lib/ holding padding.bin (that
    many random bytes, stored) and files small text files. home is the
    runtime's folder in the archive: jre as the launcher's own archives have
    it, a vendor's release name, or "" for the runtime's files at the root.
    With total, the padding is chosen so that the archive is exactly total
    bytes long."""
    if total is not None:
        base = len(runtime_zip(padding=1, seed=seed, files=files, home=home))
        return runtime_zip(padding=1 + total - base, seed=seed, files=files, home=home)
    out = BytesIO()
    standin = (harness.STANDIN / "javaw.exe").read_bytes()
    front = home + "/" if home else ""
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as archive:
        if front:
            archive.writestr(zipfile.ZipInfo(front), b"")
        archive.writestr(zipfile.ZipInfo(front + "bin/"), b"")
        archive.writestr(front + "bin/javaw.exe", standin)
        if padding > 0 or files > 0:
            archive.writestr(zipfile.ZipInfo(front + "lib/"), b"")
        if padding > 0:
            archive.writestr(front + "lib/padding.bin", padding_bytes(padding, seed), compress_type=zipfile.ZIP_STORED)
        for i in range(files):
            archive.writestr(front + "lib/file%05d.txt" % i, ("entry %d\n" % i).encode())
    return out.getvalue()


BIG_SIZE = 200 * 1000 * 1000


def big_runtime_zip():
    """A runtime archive of 200 MB (200,000,000 bytes), made once per build
    folder and stand-in runtime and kept there."""
    import hashlib
    standin = hashlib.sha256((harness.STANDIN / "javaw.exe").read_bytes()).hexdigest()[:12]
    path = harness.E2E_ROOT / ("big_runtime-%s.zip" % standin)
    if path.exists() and path.stat().st_size == BIG_SIZE:
        return path.read_bytes()
    for old in harness.E2E_ROOT.glob("big_runtime*.zip"):
        old.unlink()
    path.parent.mkdir(parents=True, exist_ok=True)
    data = runtime_zip(total=BIG_SIZE, seed=11)
    temporary = path.with_suffix(".part%d" % os.getpid())  # parallel workers may race here
    temporary.write_bytes(data)
    temporary.replace(path)
    return data


# --- servers -----------------------------------------------------------------------

class ReusableServer(HttpTestServer):
    """The test server on a given address, able to start again on it after a
    stop (a listener bound with SO_REUSEADDR)."""

    def start(self):
        self._stopping.clear()
        sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        sock.bind((self.host, self.port))
        sock.listen(16)
        self._listener = sock
        import threading
        thread = threading.Thread(target=self._accept_loop, daemon=True)
        thread.start()
        self._threads.append(thread)
        return self


class StreamingServer(HttpTestServer):
    """The test server without a time limit on sending a reply: the base
    server's socket keeps the 10-second time-out of reading the request,
    which Python applies to a whole sendall, too short for 200 MB on a busy
    machine."""

    def _read_request(self, conn):
        request = super()._read_request(conn)
        conn.settimeout(None)
        return request


class TimedServer(StreamingServer):
    """Records, per connection, when its request arrived and when the client
    closed the connection (the downloader closes once it holds the archive)."""

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.timings = []

    def _read_request(self, conn):
        request = super()._read_request(conn)
        self._request_time = time.monotonic()
        return request

    def _drain_until_closed(self, conn):
        started = self._request_time
        request = super()._drain_until_closed(conn)
        self.timings.append(time.monotonic() - started)
        return request


def has_range(request):
    return re.search(rb"\r\nRange: bytes=\d+-\d+\r\n", request) is not None


def range_of(request):
    match = re.search(rb"\r\nRange: bytes=(\d+)-(\d+)\r\n", request)
    return (int(match.group(1)), int(match.group(2))) if match else None


def open_range_of(request):
    """(first,) of WinHTTP's open-ended "Range: bytes=first-"; None without one."""
    match = re.search(rb"\r\nRange: bytes=(\d+)-\r\n", request)
    return (int(match.group(1)),) if match else None


# --- screenshots -----------------------------------------------------------------------

def pixels(png, x, y, width, height):
    """The RGB pixels of a rectangle of a PNG file, row by row, read with
    ImageMagick."""
    raw = subprocess.run(["convert", str(png), "-crop", "%dx%d+%d+%d" % (width, height, x, y), "+repage",
                          "-depth", "8", "rgb:-"], check=True, stdout=subprocess.PIPE, timeout=60).stdout
    return [tuple(raw[i:i + 3]) for i in range(0, len(raw), 3)]


def colour_counts(pixel_list):
    counts = {}
    for p in pixel_list:
        counts[p] = counts.get(p, 0) + 1
    return counts


# --- one installer run -------------------------------------------------------------------

class Installer(harness.StartedProgram):
    """A launcher packed for a server, run in installer mode and driven like a
    user would: through its window only."""

    def __init__(self, prefix, display, artifacts, app_dir, host, folder="C:\\Quill Test\\Bracken\\",
                 strings=None, name="Numo.exe", fresh=True, digest=None):
        self.prefix = prefix
        self.display = display
        self.artifacts = artifacts
        self.app_dir = Path(app_dir)
        self.folder = folder
        # Installer mode installs only an archive whose SHA-256 the settings name.
        digest_args = ["--sha256-64", digest, "--sha256-32", digest] if digest else []
        self.exe = harness.pack(self.app_dir / name, example_host=host, strings=strings, extra_args=digest_args)
        self.proc = None
        self.shots = 0
        self.client_origin = None
        folder_unix = prefix.unix_path(folder)
        if fresh and folder_unix.exists():
            shutil.rmtree(folder_unix)
        self.folder_unix = folder_unix

    # life cycle
    def start(self, env=None, stderr_path=None):
        self.proc = self.prefix.start([self.exe, "_installJRE_", self.folder], env=env,
                                      stdout_path=self.artifacts / "installer_stdout.txt", stderr_path=stderr_path)
        return self


    @property
    def log_path(self):
        return self.app_dir / "quill_inst_log.txt"

    def save_log(self):
        if self.log_path.exists():
            shutil.copyfile(self.log_path, self.artifacts / "quill_inst_log.txt")

    # reading the window
    def dump(self):
        """(window, controls) of the progress window, or (None, []) when absent."""
        status, text = harness.uidriver(self.prefix, "dump", "--class", WINDOW_CLASS, "--timeout", "0")
        if status != 0:
            return None, []
        return harness.parse_dump(text)

    def controls(self):
        window, controls = self.dump()
        found = {}
        for c in controls:
            found.setdefault(c["class"].lower(), c)
        return window, found

    def status_text(self):
        _, found = self.controls()
        return found["static"]["text"] if "static" in found else None

    def wait_window(self, timeout=30):
        status, text = harness.uidriver(self.prefix, "wait", "--class", WINDOW_CLASS, "--timeout", str(timeout),
                                        timeout=timeout + 30)
        assert status == 0, "no progress window: %s" % text
        return self.controls()

    def wait_status(self, wanted, timeout=30):
        """Polls the window until the status text matches wanted (a text or a
        predicate); returns (window, controls by class)."""
        deadline = time.time() + timeout
        seen = []
        while True:
            window, found = self.controls()
            text = found.get("static", {}).get("text")
            if text is not None and (not seen or seen[-1] != text):
                seen.append(text)
            if text is not None and (wanted(text) if callable(wanted) else text == wanted):
                return window, found
            if time.time() > deadline or (self.proc and self.proc.poll() is not None):
                raise AssertionError("status %r not reached; texts seen: %r; exit %r" %
                                     (wanted, seen, self.proc.poll() if self.proc else None))
            time.sleep(0.05)

    def probe(self, watch=0.0, interval=20, find_timeout=30, until=()):
        """Samples the window with the bar probe (once, or for watch seconds
        or until the status text is one of until, a text or a list); a list of
        state dicts."""
        args = [BARPROBE, "--class", WINDOW_CLASS, "--watch", str(watch), "--interval", str(interval),
                "--find-timeout", str(find_timeout)]
        for text in [until] if isinstance(until, str) else until:
            args += ["--until", text]
        result = self.prefix.run(args, timeout=watch + find_timeout + 60)
        states = []
        for line in result.stdout.decode("cp1252", "replace").splitlines():
            if not line.startswith("STATE "):
                continue
            state = dict(re.findall(r"(\w+)=<(.*?)>", line))
            state.update((k, v) for k, v in re.findall(r"(\w+)=([^<\s]\S*)", line) if k not in state)
            for key in ("ms", "enabled", "low", "high", "pos"):
                state[key] = int(state[key])
            states.append(state)
        return states

    # acting on the window
    def click(self, label):
        status, text = harness.uidriver(self.prefix, "click", "--class", WINDOW_CLASS, "--button", label)
        assert status == 0, "click %r: %s" % (label, text)

    def close(self):
        status, text = harness.uidriver(self.prefix, "close", "--class", WINDOW_CLASS)
        assert status == 0, text

    # screenshots
    def screenshot(self, name, window=None):
        """A screenshot of the whole display and one of the window's client
        area (the display has no window manager, so no frame is drawn).
        Returns (client png, client (x, y))."""
        if window is None:
            window, _ = self.dump()
        x, y, w, h = (int(v) for v in window["rect"].split(","))
        cw, ch = (int(v) for v in window["client"].split(","))
        border = (w - cw) // 2
        origin = (x + border, y + h - ch - border)
        self.shots += 1
        full = self.artifacts / ("%02d-%s-screen.png" % (self.shots, name))
        self.display.screenshot(full)
        client = self.artifacts / ("%02d-%s.png" % (self.shots, name))
        subprocess.run(["convert", str(full), "-crop", "%dx%d+%d+%d" % (cw, ch, origin[0], origin[1]), "+repage",
                        str(client)], check=True, timeout=60)
        return client

    def keep_for_docs(self, client_png, status_name):
        """With QUILL_DOC_IMAGES=1, the screenshot also becomes the README's
        docs/images/installer-<status>.png (otherwise a test run leaves the
        source tree alone)."""
        if os.environ.get("QUILL_DOC_IMAGES") != "1":
            return
        DOC_IMAGES.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(client_png, DOC_IMAGES / ("installer-%s.png" % status_name))


@pytest.fixture
def installer_runs(display, artifacts):
    """Makes installer runs, installer_runs(prefix, app_dir, host, **Installer
    options); after the test kills what is left of each and keeps its log."""
    made = []

    def make(prefix, app_dir, host, **options):
        run = Installer(prefix, display, artifacts, app_dir, host, **options)
        made.append(run)
        return run

    yield make
    for run in made:
        run.kill()
        run.save_log()


def status_row_colours(client_png):
    """Colour counts of the status line row (client y 0..23)."""
    return colour_counts(pixels(client_png, 0, 0, 320, 24))


def bar_row_colours(client_png):
    """Colour counts of the progress bar row (client y 24..47)."""
    return colour_counts(pixels(client_png, 0, 24, 320, 24))
