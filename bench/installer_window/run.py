"""Installer window benchmark: the same 200 MB runtime archive downloaded by the
whole installer (launcher in installer mode, progress window, worker events
posted to it), by the downloader alone (tests/fixtures/dldriver) and by a bare
Winsock loop with 64 KiB receives (bench/download/bare_recv.exe), from the
project's test server on loopback, in one 64-bit prefix.

The download time of all three is measured the same way, by the server: from
the request's arrival to the client closing the connection (each closes it
once it holds the whole archive). The downloader writes its log to a file.
Prints the medians and their ratios, and the installer's time from its start
to "JRE is ready!".

    QUILL_BUILD=<build root> /usr/bin/python3 bench/installer_window/run.py [--runs N]
"""
import argparse
import shutil
import statistics
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tests" / "e2e"))

import harness  # noqa: E402
import installer_support as S  # noqa: E402
from http_test_server import Reply  # noqa: E402

DRIVER = harness.FIXTURES / "dldriver.exe"
BARE = harness.WIN_BUILD / "bench" / "bare_recv.exe"
FOLDER = "C:\\bench_installer\\"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()

    display = harness.Display().start()
    prefix = harness.WinePrefix(harness.BUILD / "bench" / "prefix64")
    prefix.display = display.name
    prefix.ensure()
    payload = S.big_runtime_zip()
    size = len(payload)
    server = S.TimedServer(payload, default=Reply()).start()
    app = prefix.drive_c / "bench_installer_app"
    app.mkdir(parents=True, exist_ok=True)
    digest = S.sha256(payload)
    exe = harness.pack(app / "Numo.exe", example_host=server.host, extra_args=["--sha256-64", digest])
    driver_log = prefix.drive_c / "bench_installer_dl_log.txt"
    results = {"window": [], "driver": [], "bare": [], "ready": []}
    try:
        for run in range(args.runs):
            before = len(server.timings)
            bare = prefix.run([BARE, server.host, "/jre.zip"], timeout=600)
            assert bare.returncode == 0 and b"BARE received=%d" % size in bare.stdout, bare
            harness.wait_for(lambda: len(server.timings) > before, what="the bare loop's connection to end")
            results["bare"].append(server.timings[-1] * 1000)

            before = len(server.timings)
            out = prefix.run([DRIVER, server.host, "/jre.zip", "--log", "C:\\bench_installer_dl_log.txt", "wait:600"],
                             timeout=900)
            text = driver_log.read_bytes().decode("cp1252", "replace")
            assert "DRIVER EVENT DL_COMPLETE value=0 received=%d total=%d" % (size, size) in text, text[-2000:]
            harness.wait_for(lambda: len(server.timings) > before, what="the driver's connection to end")
            results["driver"].append(server.timings[-1] * 1000)

            shutil.rmtree(prefix.unix_path(FOLDER), ignore_errors=True)
            prefix.reg_delete("HKEY_CURRENT_USER\\Environment", "QUILL_PATH")
            before = len(server.timings)
            started = time.monotonic()
            proc = prefix.start([exe, "_installJRE_", FOLDER], stdout_path=app / "stdout.txt")
            probe = prefix.run([S.BARPROBE, "--class", S.WINDOW_CLASS, "--watch", "600", "--interval", "250",
                                "--until", "JRE is ready!"], timeout=900)
            ready = time.monotonic() - started
            assert b"UNTIL" in probe.stdout, probe
            status, text = harness.uidriver(prefix, "click", "--class", S.WINDOW_CLASS, "--button", "Launch Numo")
            assert status == 0, text
            assert proc.wait(timeout=120) == 0
            assert len(server.timings) == before + 1 and len(server.requests) == 3 * (run + 1)
            results["window"].append(server.timings[-1] * 1000)
            results["ready"].append(ready * 1000)
            print("run %d: bare 64 KiB loop %.0f ms, downloader alone %.0f ms, through the installer window %.0f ms, "
                  "installer start to \"JRE is ready!\" %.0f ms"
                  % (run + 1, results["bare"][-1], results["driver"][-1], results["window"][-1],
                     results["ready"][-1]), flush=True)
    finally:
        server.stop()
        driver_log.unlink(missing_ok=True)
        prefix.reg_delete("HKEY_CURRENT_USER\\Environment", "QUILL_PATH")
        prefix.close()
        display.stop()

    medians = {key: statistics.median(values) for key, values in results.items()}
    mb = size / 1e6
    print("bare 64 KiB Winsock loop     median %6.0f ms  %5.1f MB/s" % (medians["bare"], mb / medians["bare"] * 1000))
    print("downloader alone             median %6.0f ms  %5.1f MB/s" % (medians["driver"], mb / medians["driver"] * 1000))
    print("through the installer window median %6.0f ms  %5.1f MB/s" % (medians["window"], mb / medians["window"] * 1000))
    print("throughput ratio window / bare loop: %.3f" % (medians["bare"] / medians["window"]))
    print("throughput ratio downloader alone / bare loop: %.3f" % (medians["bare"] / medians["driver"]))
    print("ratio window / downloader alone (time): %.3f" % (medians["window"] / medians["driver"]))
    print("installer start to \"JRE is ready!\" median %.0f ms (download, unpacking, registration)" % medians["ready"])


if __name__ == "__main__":
    main()
