"""Installing a runtime from the servers publishers really use, end to end
under Wine through the installer's window: a real nginx over https (a test
certificate authority made here, trusted inside the prefix only), redirects
from http to https and on to another path, a refused redirect from https back
to http, a certificate nobody trusts, a connection cut in the middle of a TLS
download, proxies from the user's Internet settings (a named proxy and a
configuration script, with tinyproxy), and Python's own http.server (HTTP/1.0)
through the bare host name.

The https servers are reached at the loopback address 127.0.0.1, never by a
name (a machine without /etc/hosts resolves no "localhost"), on ports of their
own, so that parallel test workers never meet; the certificate names the
address in a DNS subject-alternative name (Wine refuses one that names it in
an IP entry alone).

Wine differences met here: Wine 8 takes the user's proxy settings from the
binary DefaultConnectionSettings value only; without that value it reports
automatic detection on, which finds nothing here (ERROR_WINHTTP_AUTODETECTION_FAILED)
and the download goes direct."""
import re
import socket
import subprocess
import sys

import pytest

import harness
import installer_support as S
import nginx_support
import proxy_support
import tls_support
from download_support import REDIRECT_STATUSES
from http_test_server import bind_loopback
from installer_support import installer_runs, wine  # noqa: F401 (fixtures)
from tls_support import authority  # noqa: F401 (fixture)

STANDIN_JAVAW = (harness.STANDIN / "javaw.exe").read_bytes()
ARCHIVE_PATH = "/final/jre.zip"

pytestmark = pytest.mark.skipif(not nginx_support.available(), reason="nginx is not installed (scripts/deps.sh)")


@pytest.fixture
def archive():
    return S.runtime_zip(padding=1_500_000, seed=21)


@pytest.fixture
def www(tmp_path, archive):
    """The served folder: the archive at /final/jre.zip."""
    folder = tmp_path / "www"
    (folder / "final").mkdir(parents=True)
    (folder / "final" / "jre.zip").write_bytes(archive)
    return folder


class Sites:
    """One nginx with a plain http site and an https site (each on its own
    port of 127.0.0.1), both serving www, with redirects:
      http  /start/jre.zip  -> 302 https://127.0.0.1:<https>/middle/jre.zip
      https /middle/jre.zip -> 301 /final/jre.zip (a relative Location)
      https /down<status>/jre.zip -> <status> http://127.0.0.1:<http>/final/jre.zip
        for each redirect status (301, 302, 303, 307 and 308)
    every redirect keeping the query."""

    def __init__(self, www, authority, limit_rate=None):
        self.http_port = tls_support.free_port()
        self.https_port = tls_support.free_port()
        limit = "limit_rate %s;" % limit_rate if limit_rate else ""
        http_extra = """
        location = /start/jre.zip { return 302 https://127.0.0.1:%d/middle/jre.zip$is_args$args; }
        location / { %s }
""" % (self.https_port, limit)
        downgrades = "".join(
            "        location = /down%d/jre.zip { return %d http://127.0.0.1:%d/final/jre.zip$is_args$args; }\n"
            % (status, status, self.http_port) for status in REDIRECT_STATUSES)
        https_extra = """
        location = /middle/jre.zip { return 301 /final/jre.zip$is_args$args; }
%s        location / { %s }
""" % (downgrades, limit)
        self.nginx = nginx_support.Nginx(www, servers=[
            tls_support.http_server_block(self.http_port, www, http_extra),
            tls_support.tls_server_block(self.https_port, www, authority, https_extra)],
            probe_url="http://127.0.0.1:%d/" % self.http_port)

    @property
    def https(self):
        return "https://127.0.0.1:%d" % self.https_port

    @property
    def http(self):
        return "http://127.0.0.1:%d" % self.http_port

    def log(self):
        return self.nginx.access_log()

    def __enter__(self):
        self.nginx.start()
        return self

    def __exit__(self, *exc):
        self.nginx.stop()


@pytest.fixture
def runs(wine, app_dir, installer_runs, archive):
    """Makes installer runs for a host setting and a path, naming the
    archive's digest."""
    def make(host, path=ARCHIVE_PATH):
        return installer_runs(wine, app_dir, host, strings={9: path, 11: path}, digest=S.sha256(archive))

    return make


def button(found):
    return found["button"]["text"], found["button"]["enabled"] == "1"


def finish_with_launch(run):
    window, found = run.wait_status("JRE is ready!", timeout=90)
    assert button(found) == ("Launch Numo", True), found
    run.click("Launch Numo")
    assert run.wait_exit() == 0
    assert (run.folder_unix / "jre" / "bin" / "javaw.exe").read_bytes() == STANDIN_JAVAW
    return run.log()


def requests_in(log, path):
    """The access log lines of one path."""
    return [line for line in log.splitlines() if '"GET %s' % path in line]


def test_whole_install_over_https(runs, wine, www, authority):
    with Sites(www, authority) as sites, tls_support.trusted(wine, authority):
        run = runs(sites.https).start()
        lines = finish_with_launch(run)
        log = sites.log()
    print(log)
    assert "url: %s%s?appName=Numo&arch=win64&appHash=" % (sites.https, ARCHIVE_PATH) in "\n".join(lines), lines[:30]
    got = requests_in(log, ARCHIVE_PATH)
    assert len(got) == 1 and '" 200 ' in got[0] and 'range="-"' in got[0], got
    assert "GET %s%s?appName=Numo&arch=win64&appHash=" % (sites.https, ARCHIVE_PATH) in "\n".join(lines)
    assert any(l.startswith("Downloaded archive verified (SHA-256 ") for l in lines), lines[-30:]


def test_resume_over_https_after_a_cut(runs, wine, www, authority, archive):
    """The TLS connection is cut after 600,000 bytes; the window reconnects by
    itself and asks for the rest, which nginx serves as a 206 with its
    Content-Range; the archive put together passes its digest."""
    with Sites(www, authority) as sites, tls_support.trusted(wine, authority), \
            tls_support.CuttingRelay(sites.https_port, cuts=[600_000]) as relay:
        run = runs("https://127.0.0.1:%d" % relay.port).start()
        window, found = run.wait_status("Reconnecting...", timeout=60)
        assert button(found) == ("Pause", True), found
        lines = finish_with_launch(run)
        log = sites.log()
    print(log)
    got = requests_in(log, ARCHIVE_PATH)
    assert len(got) == 2, got
    first, resumed = got
    match = re.search(r'" 206 (\d+) range="bytes=(\d+)-" content_range="bytes (\d+)-(\d+)/(\d+)"', resumed)
    assert match, resumed
    sent, asked, start, last, total = (int(g) for g in match.groups())
    assert 0 < asked == start < len(archive) and last == total - 1 and total == len(archive), resumed
    assert sent == len(archive) - asked, resumed
    text = "\n".join(lines)
    assert "Connection lost; reconnecting in 1 s (1 of 3)." in text and "Range: bytes=%d-" % asked in text
    assert relay.connections == 2


def test_untrusted_certificate_fails_secure_and_stores_nothing(runs, wine, www, authority):
    with Sites(www, authority) as sites:
        run = runs(sites.https).start()
        window, found = run.wait_status("Secure connection failed!", timeout=60)
        assert button(found) == ("Retry", True), found
        shot = run.screenshot("secure-failed", window)
        assert S.status_row_colours(shot).get(S.ERROR, 0) >= 20, "status text not red"
        run.keep_for_docs(shot, "secure-failed")
        lines = run.log()
        failure = [l for l in lines if "the secure connection was refused" in l]
        print(failure)
        # One line naming the call and WinHTTP's error code.
        assert len(failure) == 1 and re.match(r"WinHttpSendRequest failed \(0x2f[0-9a-f]{2}\)", failure[0]), failure
        assert "Reconnecting..." not in lines, "a refused certificate is no lost connection"
        assert not (run.folder_unix / "jre").exists()
        assert requests_in(sites.log(), ARCHIVE_PATH) == [], "no request went out"
        # Retry checks the certificate again: still refused.
        run.click("Retry")
        harness.wait_for(lambda: sum("the secure connection was refused" in l for l in run.log()) == 2,
                         what="a second refusal")
        window, found = run.wait_status("Secure connection failed!")
        assert not (run.folder_unix / "jre").exists()
        run.close()
        assert run.wait_exit() == 1
        # Once the authority is trusted, a new installer installs. (Wine 8
        # reads the trusted roots once per process, so the same window's
        # Retry would not see the change; Windows notices a changed store.)
        with tls_support.trusted(wine, authority):
            finish_with_launch(runs(sites.https).start())
        assert len(requests_in(sites.log(), ARCHIVE_PATH)) == 1


def test_redirect_chain_from_http_to_https_to_another_path_installs(runs, wine, www, authority):
    with Sites(www, authority) as sites, tls_support.trusted(wine, authority):
        run = runs(sites.http, path="/start/jre.zip").start()
        lines = finish_with_launch(run)
        log = sites.log()
    print(log)
    assert [('" 302 ' in l, '" 301 ' in l, '" 200 ' in l) for l in
            requests_in(log, "/start/jre.zip") + requests_in(log, "/middle/jre.zip") + requests_in(log, ARCHIVE_PATH)] \
        == [(True, False, False), (False, True, False), (False, False, True)], log
    text = "\n".join(lines)
    query = re.search(r"\?appName=Numo&arch=win64&appHash=\d+", text).group(0)
    assert "Redirected (302) to %s/middle/jre.zip%s" % (sites.https, query) in text, text
    assert "Redirected (301) to %s%s%s" % (sites.https, ARCHIVE_PATH, query) in text, text


@pytest.mark.parametrize("status", REDIRECT_STATUSES)
def test_redirect_from_https_to_http_is_refused(runs, wine, www, authority, status):
    with Sites(www, authority) as sites, tls_support.trusted(wine, authority):
        run = runs(sites.https, path="/down%d/jre.zip" % status).start()
        window, found = run.wait_status("HTTP error %d!" % status, timeout=60)
        assert button(found) == ("Retry", True), found
        lines = run.log()
        log = sites.log()
    print(log)
    refusal = [l for l in lines if l.startswith("Redirect from https://")]
    assert len(refusal) == 1 and "to http://127.0.0.1:%d%s?appName=Numo" % (sites.http_port, ARCHIVE_PATH) in refusal[0], \
        refusal
    assert refusal[0].endswith("refused: https may not lead to plain http!"), refusal
    assert len(requests_in(log, "/down%d/jre.zip" % status)) == 1
    assert requests_in(log, ARCHIVE_PATH) == [], "the plain http address was never asked"
    assert not (run.folder_unix / "jre").exists()


@pytest.fixture
def tinyproxy():
    if not proxy_support.available():
        pytest.skip("tinyproxy is not installed (scripts/deps.sh installs it)")
    with proxy_support.Tinyproxy() as proxy:
        yield proxy


def test_proxy_named_in_the_internet_settings_is_used(runs, wine, www, authority, tinyproxy):
    with Sites(www, authority) as sites, tls_support.trusted(wine, authority), \
            proxy_support.internet_settings(wine, proxy=tinyproxy.address):
        run = runs(sites.https).start()
        lines = finish_with_launch(run)
    proxy_log = tinyproxy.log()
    print(proxy_log)
    assert "CONNECT 127.0.0.1:%d HTTP/1.1" % sites.https_port in proxy_log, proxy_log
    assert "Proxy: %s" % tinyproxy.address in lines, lines[:40]


# The proxy's bypass list: a host on it is fetched directly, any other through
# the proxy. (bypass list, through the proxy) Wine 8's WinHTTP matches an
# entry only as a whole name, "<local>" or "*.domain": a "*" elsewhere in an
# entry ("local*") matches nothing there, so no case relies on one. The
# server is an address (the tests resolve no names), and "<local>" stands for
# names without a dot only, so an address goes through the proxy.
BYPASS_CASES = [
    ("the_host", "127.0.0.1", False),
    ("one_of_a_list", "downloads.example.com;127.0.0.1;*.example.org", False),
    ("local_names_only", "<local>", True),
    ("other_hosts", "downloads.example.com;*.example.org", True),
]


@pytest.mark.parametrize("case", BYPASS_CASES, ids=[c[0] for c in BYPASS_CASES])
def test_proxy_bypass_list_decides_which_hosts_go_direct(runs, wine, www, authority, tinyproxy, case):
    _, bypass, proxied = case
    with Sites(www, authority) as sites, tls_support.trusted(wine, authority), \
            proxy_support.internet_settings(wine, proxy=tinyproxy.address, bypass=bypass):
        run = runs(sites.https).start()
        lines = finish_with_launch(run)
        log = sites.log()
    proxy_log = tinyproxy.log()
    print(proxy_log)
    assert ("CONNECT 127.0.0.1:%d HTTP/1.1" % sites.https_port in proxy_log) == proxied, proxy_log
    assert "Proxy settings: automatic detection off, configuration script (none), proxy %s, bypass %s" % (
        tinyproxy.address, bypass) in lines, lines[:40]
    # Through the tunnel, Wine's WinHTTP asks for the whole address
    # ("GET https://127.0.0.1:<port>/final/jre.zip"); directly, for the path.
    assert len([line for line in log.splitlines() if '"GET ' in line and ARCHIVE_PATH + "?" in line]) == 1, log


def test_proxy_from_a_configuration_script_is_used(runs, wine, www, authority, tinyproxy):
    (www / "proxy.pac").write_text('function FindProxyForURL(url, host) { return "PROXY %s"; }\n'
                                   % tinyproxy.address)
    with Sites(www, authority) as sites, tls_support.trusted(wine, authority), \
            proxy_support.internet_settings(wine, script="%s/proxy.pac" % sites.http):
        run = runs(sites.https).start()
        lines = finish_with_launch(run)
    proxy_log = tinyproxy.log()
    print(proxy_log)
    assert "CONNECT 127.0.0.1:%d HTTP/1.1" % sites.https_port in proxy_log, proxy_log
    assert "Proxy (automatic configuration): %s" % tinyproxy.address in lines, lines[:40]


def test_unreachable_configuration_script_falls_back_to_direct(runs, wine, www, authority, tinyproxy):
    with Sites(www, authority) as sites, tls_support.trusted(wine, authority), \
            proxy_support.internet_settings(wine, script="http://127.0.0.1:%d/proxy.pac" % tls_support.free_port()):
        run = runs(sites.https).start()
        lines = finish_with_launch(run)
        log = sites.log()
    assert any(l.startswith("No proxy from the automatic configuration (0x") and l.endswith("connecting directly.")
               for l in lines), lines[:40]
    assert "CONNECT 127.0.0.1" not in tinyproxy.log()
    assert len(requests_in(log, ARCHIVE_PATH)) == 1


def answers(host, port):
    try:
        socket.create_connection((host, port), timeout=1).close()
        return True
    except OSError:
        return False


def test_python_http_server_serves_a_whole_install_through_the_bare_host(runs, wine, www):
    """python3 -m http.server answers HTTP/1.0 with a Content-Length and no
    ranges; the bare host name (the socket exchange on port 80) installs from it."""
    probe = bind_loopback(80)
    host = probe.getsockname()[0]
    probe.close()
    server = subprocess.Popen([sys.executable, "-m", "http.server", "80", "--bind", host, "--directory", str(www)],
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        harness.wait_for(lambda: answers(host, 80), what="http.server")
        run = runs(host).start()
        lines = finish_with_launch(run)
    finally:
        server.terminate()
        served = server.communicate(timeout=10)[1].decode(errors="replace")
    print(served)
    assert "HTTP/1.0 200 OK" in lines, lines[:60]
    assert "url: http://%s%s?appName=Numo" % (host, ARCHIVE_PATH) in "\n".join(lines)
    assert served.count('"GET %s?appName=Numo' % ARCHIVE_PATH) == 1, served
