"""TLS for the download tests: a test certificate authority made by the test
with openssl, a server certificate it signed for the loopback address
127.0.0.1 (so that nothing depends on a name resolving: a machine without
/etc/hosts has no "localhost"; Wine's WinHTTP refuses a certificate whose
only subject-alternative name for an address is an IP entry, so the address
is named in a DNS entry as well), the authority
trusted inside one Wine prefix only, nginx server blocks for TLS and
redirects, and a TCP relay that cuts a connection after so many bytes.

Trusting the authority: Wine's crypt32 reads the current user's Root store
from HKCU\\Software\\Microsoft\\SystemCertificates\\Root\\Certificates\\<SHA-1
thumbprint, upper-case hex>, value Blob: the certificate's serialized
properties, here only the encoded certificate (property 32). "wine reg
import" writes it; the key is removed again afterwards."""
import contextlib
import hashlib
import re
import shutil
import socket
import struct
import subprocess
import tempfile
import threading
from pathlib import Path

import pytest

# The servers' address: a loopback address, never a name.
LOOPBACK = "127.0.0.1"
ROOT_STORE = "HKEY_CURRENT_USER\\Software\\Microsoft\\SystemCertificates\\Root\\Certificates"
CERT_CERT_PROP_ID = 32


def openssl(*args, cwd):
    subprocess.run(["openssl"] + list(args), cwd=cwd, check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.PIPE, timeout=120)


def subject_alt_names(name):
    """A host name as a DNS entry; an address as a DNS entry (what Wine
    checks) and an IP entry (what Windows checks)."""
    if re.fullmatch(r"[0-9.]+", name):
        return "DNS:%s,IP:%s" % (name, name)
    return "DNS:" + name


class CertificateAuthority:
    """A certificate authority and a server certificate for the given host
    names and addresses, in a temporary folder: ca.pem, server.pem, server.key."""

    def __init__(self, names=(LOOPBACK,), name="Quill Test CA"):
        self.folder = Path(tempfile.mkdtemp(prefix="quill-ca-"))
        f = self.folder
        openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem", "-days", "3",
                "-subj", "/CN=%s" % name, "-addext", "basicConstraints=critical,CA:TRUE",
                "-addext", "keyUsage=critical,keyCertSign,cRLSign", cwd=f)
        openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr",
                "-subj", "/CN=%s" % names[0], cwd=f)
        (f / "server.ext").write_text("subjectAltName=%s\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n"
                                      % ",".join(subject_alt_names(n) for n in names))
        openssl("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
                "-out", "server.pem", "-days", "3", "-extfile", "server.ext", cwd=f)
        openssl("x509", "-in", "ca.pem", "-outform", "der", "-out", "ca.der", cwd=f)
        self.ca_der = (f / "ca.der").read_bytes()
        self.thumbprint = hashlib.sha1(self.ca_der).hexdigest().upper()
        self.certificate = f / "server.pem"
        self.key = f / "server.key"

    def registry_text(self):
        """The .reg text (without the REGEDIT4 line) that trusts the authority."""
        blob = struct.pack("<III", CERT_CERT_PROP_ID, 1, len(self.ca_der)) + self.ca_der
        return '[%s\\%s]\n"Blob"=hex:%s\n' % (ROOT_STORE, self.thumbprint, ",".join("%02x" % b for b in blob))


@pytest.fixture(scope="module")
def authority():
    """A certificate authority and its server certificate for 127.0.0.1, for
    the module's tests."""
    made = CertificateAuthority()
    yield made
    shutil.rmtree(made.folder, ignore_errors=True)


@contextlib.contextmanager
def trusted(prefix, authority):
    """The authority is a trusted root of the prefix's current user while the
    block runs, and not before or after."""
    key = "%s\\%s" % (ROOT_STORE, authority.thumbprint)
    prefix.reg_import(authority.registry_text())
    try:
        yield authority
    finally:
        prefix.reg("delete", key, "/f", check=False)


def free_port(address=LOOPBACK):
    """A TCP port nothing listens on at address (released for the caller)."""
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as sock:
        sock.bind((address, 0))
        return sock.getsockname()[1]


def tls_server_block(port, root, authority, extra=""):
    """An nginx server block for https on 127.0.0.1:port, serving root."""
    return """
    server {
        listen 127.0.0.1:%d ssl;
        server_name 127.0.0.1;
        ssl_certificate %s;
        ssl_certificate_key %s;
        root %s;
        absolute_redirect off;
        %s
    }
""" % (port, authority.certificate, authority.key, Path(root).resolve(), extra)


def http_server_block(port, root, extra="", host="127.0.0.1"):
    """An nginx server block for plain http on host:port, serving root."""
    return """
    server {
        listen %s:%d;
        server_name 127.0.0.1;
        root %s;
        absolute_redirect off;
        %s
    }
""" % (host, port, Path(root).resolve(), extra)


class CuttingRelay:
    """A TCP relay on 127.0.0.1 to another local port. The n-th connection is
    cut (both sides closed) once cuts[n] bytes went from the server to the
    client; connections past the list, or with None, pass whole. TLS passes
    through unchanged, so the cut is a dropped connection, as on a real
    network."""

    def __init__(self, target_port, cuts=()):
        self.target_port = target_port
        self.cuts = list(cuts)
        self.connections = 0
        self.port = None
        self._listener = None
        self._stopping = threading.Event()
        self._sockets = []
        self._lock = threading.Lock()

    def start(self):
        self._listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self._listener.bind(("127.0.0.1", 0))
        self._listener.listen(16)
        self._listener.settimeout(0.1)
        self.port = self._listener.getsockname()[1]
        threading.Thread(target=self._accept_loop, daemon=True).start()
        return self

    def stop(self):
        self._stopping.set()
        self._listener.close()
        with self._lock:
            for sock in self._sockets:
                with contextlib.suppress(OSError):
                    sock.close()

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()

    def _accept_loop(self):
        while not self._stopping.is_set():
            try:
                client, _ = self._listener.accept()
            except socket.timeout:
                continue
            except OSError:
                return
            with self._lock:
                index = self.connections
                self.connections += 1
            cut = self.cuts[index] if index < len(self.cuts) else None
            try:
                upstream = socket.create_connection(("127.0.0.1", self.target_port), timeout=10)
            except OSError:
                client.close()
                continue
            upstream.settimeout(None)
            client.settimeout(None)
            with self._lock:
                self._sockets += [client, upstream]
            threading.Thread(target=self._pump, args=(client, upstream, None, client), daemon=True).start()
            threading.Thread(target=self._pump, args=(upstream, client, cut, client), daemon=True).start()

    def _pump(self, source, target, limit, client):
        sent = 0
        try:
            while True:
                data = source.recv(65536)
                if not data:
                    break
                if limit is not None and sent + len(data) >= limit:
                    target.sendall(data[:limit - sent])
                    break
                target.sendall(data)
                sent += len(data)
        except OSError:
            pass
        # One side ended (or the cut came): both connections close.
        for sock in (source, target):
            with contextlib.suppress(OSError):
                sock.shutdown(socket.SHUT_RDWR)
            with contextlib.suppress(OSError):
                sock.close()
