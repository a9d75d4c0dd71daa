"""A downloaded runtime archive is unpacked only when its SHA-256 is the one
the settings name (string 16 on 32-bit Windows, 17 on 64-bit Windows), and the
launcher offers a download only when that digest is configured."""
import pytest

import harness
import installer_support as S
from http_test_server import Reply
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
    run.keep_for_docs(shot, "download-corrupted")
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


def almost(digest, how):
    """A digest that differs from digest only in its second half, or only in
    its last digit."""
    if how == "second half":
        return digest[:32] + "".join("%x" % ((int(c, 16) + 1) % 16) for c in digest[32:])
    return digest[:63] + "%x" % ((int(digest[63], 16) + 1) % 16)


@pytest.mark.parametrize("how", ["second half", "last digit"])
def test_a_digest_that_differs_only_at_its_end_is_corrupted(wine, http_server, installer_runs, app_dir, archive,
                                                           how):
    """Every one of the 64 digits counts: a configured digest that matches the
    archive's in all but its second half (or its last digit) ends in
    "Download corrupted!", with nothing unpacked."""
    configured = almost(sha256(archive), how)
    assert configured != sha256(archive) and configured[:32] == sha256(archive)[:32]
    server = http_server(archive)
    run = installer_runs(wine, app_dir, server.host, strings={16: configured, 17: configured}).start()
    window, found = run.wait_status("Download corrupted!", timeout=60)
    assert (found["button"]["text"], found["button"]["enabled"]) == ("Retry", "1"), found
    assert not (run.folder_unix / "jre").exists(), "an archive of another digest was unpacked"
    log = run.log()
    wanted = "Downloaded archive is corrupted: SHA-256 %s, expected %s!" % (sha256(archive), configured)
    assert wanted in log, log[-20:]
    assert not any(line.startswith("Make directory") for line in log), log


def changed_copy(data):
    """The same length, other bytes from the middle on: the server's file
    replaced between two attempts."""
    at = len(data) // 2
    return data[:at] + bytes(b ^ 0xA5 for b in data[at:])


@pytest.mark.parametrize("transport", ["socket", "winhttp"])
@pytest.mark.parametrize("resume", ["automatic", "retry"])
def test_archive_put_together_from_two_files_is_corrupted(wine, http_server, installer_runs, app_dir, archive,
                                                         resume, transport):
    """The file changes on the server after the connection was lost: the
    resumed attempt brings the rest of another file, and the archive put
    together is never unpacked, whether the window resumed by itself or the
    user pressed Retry, through either transport."""
    other = changed_copy(archive)
    assert len(other) == len(archive)
    cut = 100_000
    if resume == "automatic":
        replies = [Reply(close_after=cut, then_payload=other)]
    else:
        # Four losses, so that the window asks for Retry; the file changes
        # before it is pressed.
        replies = [Reply(close_after=cut)] + [Reply(close_after=0) for _ in range(3)]
    server = http_server(archive, *replies)
    host = server.host if transport == "socket" else "http://" + server.host
    run = installer_runs(wine, app_dir, host, strings={16: sha256(archive), 17: sha256(archive)}).start()
    if resume == "retry":
        run.wait_status("Disconnected!", timeout=60)
        server.payload = other
        run.click("Retry")
    window, found = run.wait_status("Download corrupted!", timeout=60)
    assert (found["button"]["text"], found["button"]["enabled"]) == ("Retry", "1"), found
    assert not (run.folder_unix / "jre").exists(), "a mixed archive was unpacked"
    mixed = archive[:cut] + other[cut:]
    log = run.log()
    assert "Downloaded archive is corrupted: SHA-256 %s, expected %s!" % (sha256(mixed), sha256(archive)) in log, \
        log[-20:]
    ranges = [S.range_of(r) if transport == "socket" else S.open_range_of(r) for r in server.requests]
    print(ranges)
    assert ranges[0] is None and ranges[-1] is not None and ranges[-1][0] == cut, ranges
    # Retry after "Download corrupted!" fetches the whole archive (the
    # server's file is the published one again).
    server.payload = archive
    count = len(server.requests)
    run.click("Retry")
    window, found = run.wait_status("JRE is ready!", timeout=60)
    run.click(found["button"]["text"])
    assert run.wait_exit() == 0
    assert (run.folder_unix / "jre" / "bin" / "javaw.exe").read_bytes() == STANDIN_JAVAW
    assert len(server.requests) == count + 1 and b"Range:" not in server.requests[-1], server.requests[count:]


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
