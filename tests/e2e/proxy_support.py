"""Proxies for the download tests: the current user's Internet settings in a
Wine prefix (the binary DefaultConnectionSettings value, which Wine's
WinHttpGetIEProxyConfigForCurrentUser reads), and a private tinyproxy
(Debian's package) started by the test on a free port of 127.0.2.1, with its
own configuration and a log that names every request (CONNECT host:port for
https).

The proxy has a loopback address other than the servers' 127.0.0.1: Wine 8's
WinHTTP compares the proxy's host with the server's, ports left out, and when
they are the same sends no CONNECT but starts TLS with the proxy itself (the
proxy logs an empty request and the download hangs at "Connecting...")."""
import contextlib
import shutil
import struct
import subprocess
import tempfile
import time
from pathlib import Path

import harness

from tls_support import free_port

# The proxy's address (see above).
PROXY_ADDRESS = "127.0.2.1"

CONNECTIONS_KEY = "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Connections"
TINYPROXY = shutil.which("tinyproxy") or "/usr/bin/tinyproxy"

# The flags of DefaultConnectionSettings.
PROXY_TYPE_DIRECT = 1
PROXY_TYPE_PROXY = 2
PROXY_TYPE_AUTO_PROXY_URL = 4
PROXY_TYPE_AUTO_DETECT = 8


def connection_settings(proxy=None, bypass=None, script=None, auto_detect=False):
    """The DefaultConnectionSettings bytes: a version (0x46), a change
    counter, the flags, then the proxy, the bypass list and the
    configuration script's URL, each a 32-bit length and its characters."""
    flags = PROXY_TYPE_DIRECT
    if proxy:
        flags |= PROXY_TYPE_PROXY
    if script:
        flags |= PROXY_TYPE_AUTO_PROXY_URL
    if auto_detect:
        flags |= PROXY_TYPE_AUTO_DETECT
    data = struct.pack("<III", 0x46, 1, flags)
    for text in (proxy or "", bypass or "", script or ""):
        raw = text.encode("ascii")
        data += struct.pack("<I", len(raw)) + raw
    return data + b"\0" * 32


@contextlib.contextmanager
def internet_settings(prefix, **settings):
    """The prefix's user has these proxy settings while the block runs; the
    value is removed afterwards (Wine then reports automatic detection on)."""
    data = connection_settings(**settings)
    prefix.reg_import('[%s]\n"DefaultConnectionSettings"=hex:%s\n'
                      % (CONNECTIONS_KEY, ",".join("%02x" % b for b in data)))
    try:
        yield
    finally:
        prefix.reg_delete(CONNECTIONS_KEY, "DefaultConnectionSettings")


def available():
    return Path(TINYPROXY).exists()


class Tinyproxy:
    CONFIG = """Port {port}
Listen {address}
Timeout 60
LogFile "{log}"
LogLevel Connect
MaxClients 32
"""

    def __init__(self):
        self.work = None
        self.port = None
        self.proc = None

    def start(self):
        self.work = Path(tempfile.mkdtemp(prefix="quill-tinyproxy-"))
        self.port = free_port(PROXY_ADDRESS)
        config = self.work / "tinyproxy.conf"
        config.write_text(self.CONFIG.format(address=PROXY_ADDRESS, port=self.port, log=self.work / "tinyproxy.log"))
        # -d: in the foreground, so that the test owns and ends the process.
        self.proc = subprocess.Popen([TINYPROXY, "-d", "-c", str(config)], stdout=subprocess.DEVNULL,
                                     stderr=open(self.work / "stderr.log", "wb"))
        deadline = time.time() + 10
        while time.time() < deadline:
            if self.proc.poll() is not None:
                raise RuntimeError("tinyproxy ended: " + (self.work / "stderr.log").read_text(errors="replace"))
            import socket
            with socket.socket() as probe:
                if probe.connect_ex((PROXY_ADDRESS, self.port)) == 0:
                    return self
            time.sleep(0.05)
        self.stop()
        raise RuntimeError("tinyproxy did not listen on %d" % self.port)

    @property
    def address(self):
        return "%s:%d" % (PROXY_ADDRESS, self.port)

    def log(self):
        path = self.work / "tinyproxy.log"
        return path.read_text(errors="replace") if path.exists() else ""

    def stop(self):
        harness.end_server(self.proc, self.work)

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()
