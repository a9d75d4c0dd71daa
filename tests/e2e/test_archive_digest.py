"""A downloaded runtime archive is unpacked only when its SHA-256 is the one
the settings name (string 16 on 32-bit Windows, 17 on 64-bit Windows), and the
launcher offers a download only when that digest is configured."""
import pytest

import harness
import installer_support as S
from installer_support import installer_runs, wine  # noqa: F401 (fixtures)

STANDIN_JAVAW = (harness.STANDIN / "javaw.exe").read_bytes()


sha256 = S.sha256


@pytest.fixture
def archive():
    return S.runtime_zip(padding=200_000)


def spoiled(data):
    """The archive with one byte of its stored padding changed: still a
    well-formed ZIP file at first sight, but not the archive published."""
    at = len(data) // 2
    return data[:at] + bytes([data[at] ^ 0x5A]) + data[at + 1:]


def test_corrupted_archive_is_never_unpacked_and_retry_downloads_it_whole(wine, http_server, installer_runs,
                                                                         app_dir, archive):
    server = http_server(spoiled(archive))
    run = installer_runs(wine, app_dir, server.host, strings={16: sha256(archive), 17: sha256(archive)}).start()
    window, found = run.wait_status("Download corrupted!")
    assert (found["button"]["text"], found["button"]["enabled"]) == ("Retry", "1"), found
    shot = run.screenshot("corrupted", window)
    assert S.status_row_colours(shot).get(S.ERROR, 0) >= 20, "status text not red"
    assert not (run.folder_unix / "jre").exists(), "a spoiled archive was unpacked"
    log = run.log()
    wanted = "Downloaded archive is corrupted: SHA-256 %s, expected %s!" % (sha256(spoiled(archive)),
                                                                          sha256(archive))
    assert wanted in log, log[-20:]
    assert not any(line.startswith("Make directory") for line in log), log

    server.payload = archive  # the server is mended
    run.click("Retry")
    window, found = run.wait_status("JRE is ready!", timeout=60)
    run.click(found["button"]["text"])
    assert run.wait_exit() == 0
    assert (run.folder_unix / "jre" / "bin" / "javaw.exe").read_bytes() == STANDIN_JAVAW
    # The second request asks for the whole archive again, without a Range line.
    assert len(server.requests) == 2, server.requests
    assert [S.range_of(r) for r in server.requests] == [None, None], server.requests
    assert "Downloaded archive verified (SHA-256 %s)." % sha256(archive) in run.log()


@pytest.mark.parametrize("arch", [32, 64])
def test_the_digest_of_the_running_windows_decides(request, http_server, installer_runs, arch, archive):
    """32-bit Windows checks against string 16, 64-bit Windows against 17."""
    prefix = request.getfixturevalue("wine%d" % arch)
    app_dir = prefix.drive_c / "apps" / ("digest-arch%d" % arch)
    app_dir.mkdir(parents=True, exist_ok=True)
    server = http_server(archive)
    right, wrong = sha256(archive), sha256(b"some other archive")
    strings = {16: right, 17: wrong} if arch == 32 else {16: wrong, 17: right}
    run = installer_runs(prefix, app_dir, server.host, strings=strings).start()
    window, found = run.wait_status("JRE is ready!", timeout=60)
    run.click(found["button"]["text"])
    assert run.wait_exit() == 0
    assert (run.folder_unix / "jre" / "bin" / "javaw.exe").read_bytes() == STANDIN_JAVAW


def test_installer_mode_without_a_digest_installs_nothing(wine, http_server, installer_runs, app_dir, archive):
    server = http_server(archive)
    run = installer_runs(wine, app_dir, server.host, strings={}).start()
    assert run.wait_exit(timeout=60) == 1
    log = [line for line in run.log() if line]
    assert "No SHA-256 of the runtime archive configured (string 17), so nothing is installed." in log, log
    assert log[-2:] == ["JRE download aborted!", "main() returning with exit code 1"], log
    assert server.requests == []


@pytest.mark.parametrize("digest", [None, "", "ab" * 31, "xy" * 32])
def test_launcher_without_a_wellformed_digest_offers_no_download(wine64, app_dir, artifacts, display, digest):
    strings = {} if digest is None else {17: digest}
    exe = harness.pack(app_dir / "Numo.exe", example_host="127.0.0.9", strings=strings)
    proc = wine64.start([exe], cwd=app_dir)
    try:
        code, text = harness.uidriver(wine64, "dump", "--title", "No JRE found")
        assert code == 0, text
        assert "Numo requires a JRE version of at least 1.8," in text, text
        # The consent question never came.
        code, _ = harness.uidriver(wine64, "wait", "--title", "Download required", "--timeout", "0")
        assert code == 1
        display.screenshot(artifacts / "no-jre-found.png")
        code, text = harness.uidriver(wine64, "click", "--title", "No JRE found", "--button", "OK")
        assert code == 0, text
        # The application did not run: a failure for whoever started it.
        assert proc.wait(timeout=60) == 1
    finally:
        if proc.poll() is None:
            proc.kill()
    log = [line for line in harness.read_log(app_dir / "quill_log.txt") if line]
    assert "No SHA-256 of the runtime archive configured (string 17), so no download is offered." in log, log
    assert "No JRE available, exiting." in log
    assert log[-1] == "main() returning with exit code 1"
