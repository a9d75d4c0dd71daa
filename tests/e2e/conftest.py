"""Fixtures shared by the end-to-end tests: one 64-bit and one 32-bit Wine
prefix per test worker, each with its Wine server kept alive for the run, and
a private Xvfb display."""
import os
import re

import pytest

import harness
import installer_support
from http_test_server import HttpTestServer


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
    name = re.sub(r"[^A-Za-z0-9_]+", "_", request.node.name)[:60]
    folder = prefix64.drive_c / "apps" / name
    if folder.exists():
        import shutil
        shutil.rmtree(folder)
    folder.mkdir(parents=True)
    return folder


@pytest.fixture
def runtime_server():
    """The project's test HTTP server holding a small runtime archive (the
    stand-in as jre/bin/javaw.exe); its SHA-256 is in .digest."""
    payload = installer_support.runtime_zip()
    served = HttpTestServer(payload).start()
    served.digest = installer_support.sha256(payload)
    yield served
    served.stop()
