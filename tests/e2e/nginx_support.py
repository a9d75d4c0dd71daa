"""A private nginx (Debian's package) serving one folder on its own loopback
address at port 80, with a configuration generated in a temporary folder: no
system configuration is read or touched. Given server blocks of its own
(servers=[...]), it serves those instead: TLS sites, redirects, other ports.

The access log names each request's status, its Range and the reply's
Content-Range: ... "GET /jre.zip HTTP/1.1" 206 4000 range="bytes=1000-"
content_range="bytes 1000-4999/5000"."""
import shutil
import subprocess
import tempfile
import time
import urllib.request
from pathlib import Path

import harness

from http_test_server import bind_loopback

NGINX = shutil.which("nginx") or "/usr/sbin/nginx"

CONFIG = """
daemon off;
master_process on;
worker_processes 1;
user root root;
pid {work}/nginx.pid;
error_log {work}/error.log warn;
events {{ worker_connections 64; }}
http {{
    log_format quill '$remote_addr "$request" $status $body_bytes_sent range="$http_range" '
                     'content_range="$sent_http_content_range"';
    access_log {work}/access.log quill;
    client_body_temp_path {work}/client_body;
    proxy_temp_path {work}/proxy;
    fastcgi_temp_path {work}/fastcgi;
    uwsgi_temp_path {work}/uwsgi;
    scgi_temp_path {work}/scgi;
    types {{ application/zip zip; }}
    default_type application/octet-stream;
    sendfile on;
{servers}
}}
"""

DEFAULT_SERVER = """
    server {{
        listen {host}:80;
        server_name _;
        root {root};
        location / {{
            {limit}
        }}
    }}
"""


def available():
    return Path(NGINX).exists()


class Nginx:
    def __init__(self, root, limit_rate=None, servers=None, probe_url=None):
        """root: the folder served; limit_rate: nginx's per-connection rate (e.g.
        "200k"); servers: server blocks (nginx text) instead of the default one,
        with probe_url an http:// address of theirs that answers once nginx is up."""
        self.root = Path(root)
        self.limit_rate = limit_rate
        self.servers = servers
        self.probe_url = probe_url
        self.work = None
        self.host = None
        self.proc = None

    def start(self):
        self.work = Path(tempfile.mkdtemp(prefix="quill-nginx-"))
        limit = "limit_rate %s;" % self.limit_rate if self.limit_rate else ""
        if self.servers is None:
            # Find a free address, then hand it to nginx (released just before).
            probe = bind_loopback(80)
            self.host = probe.getsockname()[0]
            probe.close()
            servers = DEFAULT_SERVER.format(host=self.host, root=self.root.resolve(), limit=limit)
            probe_url = "http://%s/" % self.host
        else:
            servers = "\n".join(self.servers)
            probe_url = self.probe_url
        config = self.work / "nginx.conf"
        config.write_text(CONFIG.format(work=self.work, servers=servers))
        self.proc = subprocess.Popen([NGINX, "-p", str(self.work), "-c", str(config)],
                                     stdout=subprocess.DEVNULL, stderr=open(self.work / "stderr.log", "wb"))
        deadline = time.time() + 10
        while time.time() < deadline:
            if self.proc.poll() is not None:
                raise RuntimeError("nginx ended: " + (self.work / "stderr.log").read_text(errors="replace"))
            try:
                urllib.request.urlopen(probe_url, timeout=1).close()
                return self
            except urllib.error.HTTPError:
                return self  # answering (403/404 for the folder itself)
            except OSError:
                time.sleep(0.05)
        self.stop()
        raise RuntimeError("nginx did not answer on %s" % probe_url)

    def stop(self):
        harness.end_server(self.proc, self.work)

    def access_log(self):
        path = self.work / "access.log"
        return path.read_text(errors="replace") if path.exists() else ""

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()
