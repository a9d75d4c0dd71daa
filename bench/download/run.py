"""Download benchmark: a 200 MB archive from a private nginx on loopback,
fetched by the downloader (tests/fixtures/dldriver) through both transports
(the bare host name: the socket exchange on port 80; "http://" and "https://"
URLs: WinHTTP) and by a bare Winsock loop with 64 KiB receives
(bench/download/bare_recv.exe), and a bare WinHTTP read loop with the
downloader's read size (bench/download/bare_winhttp.exe) over http and https,
all in the same Wine prefix. The https site
uses a test certificate authority made for the run and trusted in the
benchmark's prefix only. Prints the medians, their ratios and the
downloader's peak memory.

    QUILL_BUILD=<build root> /usr/bin/python3 bench/download/run.py [--runs N] [--mb SIZE]
"""
import argparse
import hashlib
import os
import re
import shutil
import statistics
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tests" / "e2e"))

import harness  # noqa: E402
import nginx_support  # noqa: E402
import tls_support  # noqa: E402
from http_test_server import bind_loopback  # noqa: E402

BARE = harness.WIN_BUILD / "bench" / "bare_recv.exe"
BARE_WINHTTP = harness.WIN_BUILD / "bench" / "bare_winhttp.exe"
DRIVER = harness.FIXTURES / "dldriver.exe"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--mb", type=int, default=200)
    args = parser.parse_args()

    prefix = harness.WinePrefix(harness.BUILD / "bench" / "prefix64")
    prefix.ensure()
    size = args.mb * 1000 * 1000
    with tempfile.TemporaryDirectory(prefix="quill-bench-") as folder:
        www = Path(folder) / "www"
        www.mkdir()
        payload = os.urandom(size)
        digest = hashlib.sha256(payload).hexdigest()
        (www / "jre.zip").write_bytes(payload)
        del payload
        log_path = prefix.drive_c / "bench_download_log.txt"
        results = {"bare": [], "bare_2048": [], "driver_log": [], "driver_stdout": [],
                   "http_log": [], "http_stdout": [], "https_log": [], "https_stdout": [],
                   "http_bare": [], "https_bare": []}
        peaks = []
        authority = tls_support.CertificateAuthority()
        probe = bind_loopback(80)
        host = probe.getsockname()[0]
        probe.close()
        http_port, https_port = tls_support.free_port(), tls_support.free_port()
        servers = [tls_support.http_server_block(80, www, host=host),
                   tls_support.http_server_block(http_port, www),
                   tls_support.tls_server_block(https_port, www, authority)]
        with nginx_support.Nginx(www, servers=servers, probe_url="http://%s/" % host) as nginx, \
                tls_support.trusted(prefix, authority):
            nginx.host = host
            path = "/jre.zip"
            urls = {"http": "http://127.0.0.1:%d" % http_port, "https": "https://127.0.0.1:%d" % https_port}
            ports = {"http": http_port, "https": https_port}
            for run in range(args.runs):
                bare = prefix.run([BARE, nginx.host, path], timeout=600)
                match = re.search(rb"BARE received=(\d+) total=(\d+) ms=([\d.]+)", bare.stdout)
                assert bare.returncode == 0 and match and int(match.group(1)) == size, bare
                results["bare"].append(float(match.group(3)))
                # The same loop with the downloader's receive size, to tell the
                # cost of the receive calls from the downloader's own.
                bare = prefix.run([BARE, nginx.host, path, "2048"], timeout=600)
                match = re.search(rb"BARE received=(\d+) total=(\d+) ms=([\d.]+)", bare.stdout)
                assert bare.returncode == 0 and match and int(match.group(1)) == size, bare
                results["bare_2048"].append(float(match.group(3)))

                # As the installer runs it: the log is a file, unbuffered.
                prefix.run([DRIVER, nginx.host, path, "--log", "C:\\bench_download_log.txt", "wait:600", "state",
                            "memory"], timeout=900)
                text = log_path.read_bytes().decode("cp1252", "replace")
                event = re.search(r"DRIVER EVENT DL_COMPLETE value=0 received=(\d+) total=(\d+) progress=(\d+) ms=([\d.]+)", text)
                assert event and int(event.group(1)) == size and ("sha256=" + digest) in text, text[-3000:]
                results["driver_log"].append(float(event.group(4)))
                peak = int(re.search(r"peak_working_set=(\d+)", text).group(1))
                peaks.append(peak)

                # The same with standard output a buffered file (no per-line writes).
                out = prefix.run([DRIVER, nginx.host, path, "wait:600", "state"], timeout=900)
                text = out.stdout.decode("cp1252", "replace")
                event = re.search(r"DRIVER EVENT DL_COMPLETE value=0 received=(\d+) total=(\d+) progress=(\d+) ms=([\d.]+)", text)
                assert event and ("sha256=" + digest) in text, text[-3000:]
                results["driver_stdout"].append(float(event.group(4)))

                # WinHTTP, over http and over https, the same two ways.
                for scheme, url in urls.items():
                    bare = prefix.run([BARE_WINHTTP, scheme, "127.0.0.1", str(ports[scheme]), path], timeout=600)
                    match = re.search(rb"BARE received=(\d+) total=(\d+) ms=([\d.]+)", bare.stdout)
                    assert bare.returncode == 0 and match and int(match.group(1)) == size, bare
                    results[scheme + "_bare"].append(float(match.group(3)))
                    prefix.run([DRIVER, url, path, "--log", "C:\\bench_download_log.txt", "wait:600", "state"],
                               timeout=900)
                    text = log_path.read_bytes().decode("cp1252", "replace")
                    event = re.search(r"DRIVER EVENT DL_COMPLETE value=0 received=(\d+) total=(\d+) progress=(\d+) ms=([\d.]+)", text)
                    assert event and int(event.group(1)) == size and ("sha256=" + digest) in text, text[-3000:]
                    results[scheme + "_log"].append(float(event.group(4)))
                    out = prefix.run([DRIVER, url, path, "wait:600", "state"], timeout=900)
                    text = out.stdout.decode("cp1252", "replace")
                    event = re.search(r"DRIVER EVENT DL_COMPLETE value=0 received=(\d+) total=(\d+) progress=(\d+) ms=([\d.]+)", text)
                    assert event and ("sha256=" + digest) in text, text[-3000:]
                    results[scheme + "_stdout"].append(float(event.group(4)))
                print("run %d: bare %.0f ms, bare 2048 %.0f ms, downloader (log file) %.0f ms, downloader (buffered stdout) %.0f ms, "
                      "WinHTTP http %.0f / %.0f ms (bare %.0f), WinHTTP https %.0f / %.0f ms (bare %.0f), "
                      "peak working set %d bytes"
                      % (run + 1, results["bare"][-1], results["bare_2048"][-1], results["driver_log"][-1],
                         results["driver_stdout"][-1], results["http_log"][-1], results["http_stdout"][-1],
                         results["http_bare"][-1], results["https_log"][-1], results["https_stdout"][-1],
                         results["https_bare"][-1], peak), flush=True)
        log_path.unlink()
        shutil.rmtree(authority.folder, ignore_errors=True)
    prefix.close()

    mb = size / 1e6
    medians = {k: statistics.median(v) for k, v in results.items()}
    for key, label in (("bare", "bare Winsock loop, 64 KiB receives"),
                       ("bare_2048", "bare Winsock loop, 2048-byte receives"),
                       ("driver_log", "downloader, log file unbuffered (as the installer)"),
                       ("driver_stdout", "downloader, buffered standard output"),
                       ("http_log", "WinHTTP http://, log file unbuffered"),
                       ("http_stdout", "WinHTTP http://, buffered standard output"),
                       ("https_log", "WinHTTP https://, log file unbuffered"),
                       ("https_stdout", "WinHTTP https://, buffered standard output"),
                       ("http_bare", "bare WinHTTP loop http://, 64 KiB reads"),
                       ("https_bare", "bare WinHTTP loop https://, 64 KiB reads")):
        print("%-52s median %8.0f ms  %7.1f MB/s" % (label, medians[key], mb / (medians[key] / 1000)))
    print("throughput ratio downloader/bare (log file):        %.3f" % (medians["bare"] / medians["driver_log"]))
    print("throughput ratio downloader/bare (buffered stdout): %.3f" % (medians["bare"] / medians["driver_stdout"]))
    print("throughput ratio downloader/bare 2048 (log file):   %.3f" % (medians["bare_2048"] / medians["driver_log"]))
    for scheme in ("http", "https"):
        print("throughput ratio WinHTTP %-5s/bare (log file):   %.3f" % (scheme, medians["bare"] / medians[scheme + "_log"]))
        print("throughput ratio WinHTTP %-5s/bare (buffered):   %.3f" % (scheme, medians["bare"] / medians[scheme + "_stdout"]))
        print("throughput ratio WinHTTP %-5s/bare WinHTTP loop (log file): %.3f"
              % (scheme, medians[scheme + "_bare"] / medians[scheme + "_log"]))
    peak = max(peaks)
    print("peak working set %d bytes = %.3f x archive size %d" % (peak, peak / size, size))


if __name__ == "__main__":
    main()
