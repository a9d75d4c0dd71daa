"""Fixtures shared by the end-to-end tests: one 64-bit and one 32-bit Wine
prefix per test worker, each with its Wine server kept alive for the run, a
private Xvfb display, and the project's test HTTP servers.

A worker's prefixes (about 1.3 GB each) and its other folders named after it
in build/e2e are removed when its run ends, unless a test in it failed: then
they stay beside the artifacts, to be looked into."""
import re
import shutil

import pytest

import harness
import installer_support
from http_test_server import HttpTestServer


# The tests of this worker that failed (in any phase).
FAILED = []


def pytest_runtest_logreport(report):
    if report.failed:
        FAILED.append(report.nodeid)


def pytest_terminal_summary(terminalreporter):
    # With workers this runs in the controller, which sees every report too.
    if FAILED:
        terminalreporter.write_line("Kept the Wine prefixes of the workers where a test failed (%d failed), in %s"
                                    % (len(FAILED), harness.E2E_ROOT))


@pytest.fixture(scope="session", autouse=True)
def worker_folders():
    """Removes this worker's folders in build/e2e when its run ends with no
    failed test. Set up before every other session fixture, so torn down after
    them: the prefixes' Wine servers have ended by then."""
    yield
    if FAILED:
        return
    for folder in harness.E2E_ROOT.glob("*-%s" % harness.WORKER):
        if folder.is_dir() and not folder.is_symlink():
            shutil.rmtree(folder, ignore_errors=True)


@pytest.fixture(scope="session")
def display():
    shown = harness.Display().start()
    yield shown
    shown.stop()


def _prefix(arch, display):
    prefix = harness.WinePrefix(harness.E2E_ROOT / ("prefix%s-%s" % (arch[3:], harness.WORKER)), arch)
    prefix.display = display.name
    prefix.ensure()
    return prefix


@pytest.fixture(scope="session")
def prefix64(display):
    prefix = _prefix("win64", display)
    yield prefix
    prefix.close()


@pytest.fixture(scope="session")
def prefix32(display):
    prefix = _prefix("win32", display)
    yield prefix
    prefix.close()


@pytest.fixture
def wine64(prefix64):
    """The 64-bit prefix with no runtime registered and QUILL_PATH unset."""
    prefix64.clean_runtime_state()
    yield prefix64


@pytest.fixture
def wine32(prefix32):
    """The 32-bit prefix with no runtime registered and QUILL_PATH unset."""
    prefix32.clean_runtime_state()
    yield prefix32


@pytest.fixture
def artifacts(request):
    """A folder for this test's screenshots and logs, kept after the run."""
    name = re.sub(r"[^A-Za-z0-9_.-]+", "_", request.node.nodeid)
    folder = harness.E2E_ROOT / "artifacts" / name
    folder.mkdir(parents=True, exist_ok=True)
    return folder


@pytest.fixture
def app_dir(prefix64, request):
    """An empty folder on the prefix's C: drive for a packed launcher."""
    return harness.fresh_app_dir(prefix64, re.sub(r"[^A-Za-z0-9_]+", "_", request.node.name)[:60])


@pytest.fixture
def http_server():
    """Starts test HTTP servers for the test and stops every one of them when
    it ends, passed or failed:

        server = http_server(payload, Reply(close_after=1000))   # replies queued
        server = http_server(payload, kind=ReusableServer, host=host)

    kind is HttpTestServer or a subclass; further keywords go to it."""
    started = []

    def start(payload=b"", *replies, kind=HttpTestServer, **options):
        server = kind(payload, **options).start()
        started.append(server)
        server.queue(*replies)
        return server

    yield start
    for server in started:
        server.stop()


@pytest.fixture
def runtime_server(http_server):
    """The project's test HTTP server holding a small runtime archive (the
    stand-in as jre/bin/javaw.exe); its SHA-256 is in .digest."""
    payload = installer_support.runtime_zip()
    served = http_server(payload)
    served.digest = installer_support.sha256(payload)
    return served
