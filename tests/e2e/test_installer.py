"""Installer mode end to end: `Numo.exe _installJRE_ "<folder>\\"` under Wine,
against the project's test HTTP server, driven through its window only (the UI
driver presses buttons and reads texts, the bar probe reads the progress bar,
screenshots show the colours).

Wine differences met here:
- Wine themes every common control, even for a program without a
  common-controls 6 manifest, and a themed progress bar ignores
  PBM_SETBARCOLOR. Windows draws such a program's bar classic, in the colour
  set. These tests switch the prefix's theme off (ThemeManager ThemeActive
  "0") while they run, so the bar shows the colour the program set.
- A process that Wine starts from the Unix side gets the values of
  HKEY_CURRENT_USER\\Environment over the Unix environment: QUILL_PATH given
  in the test's environment reaches the installer only while the registry
  holds no QUILL_PATH.
- Without a window manager, destroying a shown top-level window waits two
  seconds for the X server, so every installer run ends about two seconds
  after its window closes.
"""
import io
import shutil
import time
import zipfile

import pytest

import harness
import installer_support as S
from download_support import lines_in_order
from http_test_server import Reply, free_loopback_address
from installer_support import installer_runs, wine  # noqa: F401 (fixtures)

FOLDER = "C:\\Quill Test\\Bracken\\"
STANDIN_JAVAW = (harness.STANDIN / "javaw.exe").read_bytes()
MANY_FILES = 600  # enough entries that the extraction is seen on screen


sha256 = S.sha256


@pytest.fixture
def runs(wine, app_dir, installer_runs):
    """Makes installer runs in the 64-bit prefix with the theme off."""
    def make(host, **kwargs):
        # The settings name the digest of what the test's server serves (a
        # test that serves a spoiled archive on purpose names its digest too,
        # so that the spoiled bytes reach the unpacker).
        kwargs.setdefault("digest", SERVED_DIGESTS.get(host, "0" * 64))
        return installer_runs(wine, app_dir, host, **kwargs)

    return make


@pytest.fixture
def small_zip():
    return S.runtime_zip(padding=300_000)


SERVED_DIGESTS = {}  # host -> SHA-256 of the payload its server serves


@pytest.fixture
def serve(http_server):
    """Starts a test server (as http_server does) and notes the payload's
    digest for the runs made for that server."""
    def start(payload, *replies, **options):
        server = http_server(payload, *replies, **options)
        SERVED_DIGESTS[server.host] = sha256(payload)
        return server

    return start


def kb_figures(texts, total_kb):
    """The received kilobytes of every "Downloaded x/<total> KB" text."""
    figures = []
    for text in texts:
        if text.startswith("Downloaded ") and text.endswith("/%d KB" % total_kb):
            figures.append(int(text[len("Downloaded "):].split("/")[0]))
    return figures


def assert_colours(png, text_colour, bar_colour=None, min_pixels=20):
    """The status text is drawn in text_colour; the bar's filled part (when
    bar_colour is given) in bar_colour."""
    text = S.status_row_colours(png)
    print("status row colours of %s: %s" % (png.name, sorted(text.items(), key=lambda kv: -kv[1])[:6]))
    assert text.get(text_colour, 0) >= min_pixels, (png, text_colour, text.get(text_colour, 0))
    if bar_colour is not None:
        bar = S.bar_row_colours(png)
        print("bar row colours of %s: %s" % (png.name, sorted(bar.items(), key=lambda kv: -kv[1])[:6]))
        assert bar.get(bar_colour, 0) >= min_pixels, (png, bar_colour, bar.get(bar_colour, 0))


def screenshot_showing(run, name, window, text_colour, attempts=5):
    """A screenshot whose status line shows its text. While a worker reports
    progress the status line is repainted for every message handled (its text
    is set again each time), and a screenshot can catch it erased, between
    the background and the text."""
    for _ in range(attempts):
        shot = run.screenshot(name, window)
        if S.status_row_colours(shot).get(text_colour, 0) >= 20:
            break
    return shot


def downloaded_kb(status):
    """N of a "Downloaded N/M KB" status."""
    return int(status[len("Downloaded "):].split("/")[0])


def button(found):
    return found["button"]["text"], found["button"]["enabled"] == "1"


def finish_with_launch(run, name="Numo"):
    window, found = run.wait_status("JRE is ready!", timeout=60)
    assert button(found) == ("Launch " + name, True), found
    run.click("Launch " + name)
    code = run.wait_exit()
    print("exit status", code)
    return window, found, code


def installed_javaw(run):
    return (run.folder_unix / "jre" / "bin" / "javaw.exe").read_bytes()


# --- the window -----------------------------------------------------------------

def test_window_before_the_first_event_then_close(runs, serve, small_zip):
    # The reply header is held back, so the window stays at its first status.
    server = serve(small_zip, Reply(split=(4,), split_delay=6.0))
    run = runs(server.host).start()
    window, found = run.wait_window()
    print(window, found)
    assert window["class"] == S.WINDOW_CLASS and len(window["class"]) == 32, window
    assert window["title"] == S.WINDOW_TITLE, window
    # 320 by 72, wider where a text of the language needs it: in English the
    # unpacker's "no Java runtime" failure does (390 pixels in Wine's Arial).
    width, height = (int(v) for v in window["client"].split(","))
    assert width >= 320 and height == 72, window
    x, y, w, h = (int(v) for v in window["rect"].split(","))
    assert (x, y) == ((1024 - w) // 2, (768 - h) // 2), window["rect"]
    rows = {name: found[name]["rect"] for name in ("static", "msctls_progress32", "button")}
    assert rows == {"static": "0,0,%d,24" % width, "msctls_progress32": "0,24,%d,24" % width,
                    "button": "0,48,%d,24" % width}, found
    assert found["static"]["text"] == "Connecting...", found
    assert button(found) == ("Please wait", False), found
    state = run.probe()[0]
    print(state)
    assert (state["pos"], state["text"]) == (0, "Connecting..."), state
    shot = run.screenshot("connecting", window)
    assert_colours(shot, S.WAITING)
    assert S.bar_row_colours(shot).get(S.WAITING, 0) == 0, "an empty bar"
    run.keep_for_docs(shot, "connecting")
    # Closing before the first event: the installation is aborted.
    run.close()
    assert run.wait_exit() == 1
    lines = run.log()
    assert "JRE download aborted!" in lines and lines[-2] == "main() returning with exit code 1", lines[-6:]


def test_whole_run_statuses_bar_and_registration(runs, serve, wine):
    payload = S.runtime_zip(total=5_000_000, files=MANY_FILES)
    assert len(payload) == 5_000_000
    server = serve(payload, Reply(trickle=(250_000, 0.15)))
    run = runs(server.host).start()
    states = run.probe(watch=90, interval=10, until="JRE is ready!")
    texts = [s["text"] for s in states]
    print("\n".join("%(ms)6d %(text)s | %(button)s %(enabled)d | %(low)d..%(high)d @%(pos)d %(colour)s" % s
                    for s in states))
    downloading = [s for s in states if s["text"].startswith("Downloaded ")]
    extracting = [s for s in states if s["text"] == "Extracting..."]
    # The statuses come in this order (a short one may pass between samples).
    order = ["Connecting...", "Downloaded", "Initializing unzipper...", "Extracting...", "JRE is ready!"]
    ranks = [next(i for i, o in enumerate(order) if t.startswith(o)) for t in texts]
    assert ranks == sorted(ranks), texts
    assert texts[-1] == "JRE is ready!", texts
    # Downloading: the bar's range follows the 5,000,000-byte total, the
    # text the received kilobytes; Pause is offered.
    assert downloading and all((s["low"], s["high"]) == (0, 5000) for s in downloading), downloading
    figures = kb_figures(texts, 5000)
    assert len(set(figures)) >= 3 and figures == sorted(figures) and figures[-1] <= 5000, figures
    assert all(s["pos"] <= int(s["text"].split()[1].split("/")[0]) for s in downloading), downloading
    assert all((s["button"], s["enabled"], s["colour"]) == ("Pause", 1, "0080c0") for s in downloading)
    # Extracting: the range is the archive's entry count, the button waits.
    entries = 5 + MANY_FILES
    assert extracting and all((s["low"], s["high"]) == (0, entries) for s in extracting), extracting
    assert all((s["button"], s["enabled"], s["colour"]) == ("Please wait", 0, "808080") for s in extracting)
    ready = states[-1]
    assert (ready["button"], ready["enabled"], ready["colour"]) == ("Launch Numo", 1, "008060"), ready
    assert ready["pos"] == ready["high"] == entries, ready

    window, found = run.wait_status("JRE is ready!")
    shot = run.screenshot("ready", window)
    assert_colours(shot, S.READY, S.READY)
    run.keep_for_docs(shot, "ready")
    # The runtime path is recorded before Launch is offered.
    assert wine.reg_query("HKEY_CURRENT_USER\\Environment", "QUILL_PATH") == FOLDER + "jre\\bin"

    run.click("Launch Numo")
    assert run.wait_exit() == 0
    assert installed_javaw(run) == STANDIN_JAVAW
    lines = run.log()
    assert '"%sjre\\bin"' % FOLDER in lines, lines[-8:]
    assert "JRE download aborted!" not in lines
    assert lines[-2] == "main() returning with exit code 0", lines[-6:]
    assert len(server.requests) == 1 and not S.has_range(server.requests[0]), server.requests


def test_screenshots_while_downloading_and_extracting(runs, serve):
    payload = S.runtime_zip(total=3_000_000, files=3000)
    server = serve(payload, Reply(trickle=(100_000, 0.2)))
    run = runs(server.host).start()
    # A tenth of the archive at least, so that the bar's filled part is a
    # whole block or more (the first "Downloaded 1/3000 KB" fills none).
    window, found = run.wait_status(lambda t: t.startswith("Downloaded ") and downloaded_kb(t) >= 300)
    shot = screenshot_showing(run, "downloading", window, S.ACTION)
    assert_colours(shot, S.ACTION, S.ACTION)
    run.keep_for_docs(shot, "downloading")
    window, found = run.wait_status("Extracting...", timeout=60)
    shot = screenshot_showing(run, "extracting", window, S.WAITING)
    assert_colours(shot, S.WAITING)
    assert button(found) == ("Please wait", False), found
    run.keep_for_docs(shot, "extracting")
    finish_with_launch(run)


def test_launch_label_of_a_long_name(runs, serve, small_zip):
    # The settings keep at most 63 characters of the name (string 1 is read
    # with a limit of 64), so a 200-character name reaches the window cut to
    # 63; the window's own cut at 128 characters is shown by the unit tests.
    name = "".join(chr(ord("a") + i % 26) for i in range(200))
    server = serve(small_zip)
    run = runs(server.host, strings={1: name}).start()
    window, found = run.wait_status("JRE is ready!", timeout=60)
    print(found["button"])
    assert button(found) == ("Launch " + name[:63], True), found
    run.click("Launch " + name[:63])
    assert run.wait_exit() == 0


# --- QUILL_PATH ----------------------------------------------------------------------

@pytest.mark.parametrize("old,folder,expected", [
    (None, "C:\\R\\", "C:\\R\\jre\\bin"),
    ("", "C:\\R\\", "C:\\R\\jre\\bin"),
    ("D:\\Old\\jre\\bin", "C:\\Program Files\\Bracken\\", "D:\\Old\\jre\\bin;C:\\Program Files\\Bracken\\jre\\bin"),
    ("D:\\Old\\jre\\bin", "C:\\R", "D:\\Old\\jre\\bin;C:\\R\\jre\\bin"),
], ids=["unset", "empty", "set-folder-with-backslash", "set-folder-without-backslash"])
def test_quill_path_is_appended(runs, serve, wine, small_zip, old, folder, expected):
    server = serve(small_zip)
    run = runs(server.host, folder=folder).start(env={"QUILL_PATH": old})
    finish_with_launch(run)
    assert run.proc.returncode == 0
    value = wine.reg_query("HKEY_CURRENT_USER\\Environment", "QUILL_PATH")
    print("QUILL_PATH =", value)
    assert value == expected
    kind = wine.reg("query", "HKEY_CURRENT_USER\\Environment", "/v", "QUILL_PATH").stdout.decode()
    assert "REG_SZ" in kind and "REG_EXPAND_SZ" not in kind, kind
    # Launch extends the folder the same way.
    bin_folder = folder.rstrip("\\") + "\\jre\\bin"
    assert '"%s"' % bin_folder in run.log()
    assert installed_javaw(run) == STANDIN_JAVAW


def test_installing_twice_appends_twice(runs, serve, wine, small_zip):
    server = serve(small_zip)
    for attempt in (1, 2):
        # The second installer starts with the first one's value in its
        # environment (Wine takes it from the registry, as a new process
        # on Windows gets it after the change was announced).
        run = runs(server.host, folder="C:\\Twice\\", fresh=attempt == 1).start()
        finish_with_launch(run)
        assert run.proc.returncode == 0
        print("after run", attempt, wine.reg_query("HKEY_CURRENT_USER\\Environment", "QUILL_PATH"))
    assert wine.reg_query("HKEY_CURRENT_USER\\Environment", "QUILL_PATH") == \
        "C:\\Twice\\jre\\bin;C:\\Twice\\jre\\bin"


def test_old_value_is_the_installers_own_not_the_registrys(runs, serve, wine, small_zip):
    # The registry changes while the installer runs; the value written is
    # built from the environment the installer started with.
    server = serve(small_zip, Reply(trickle=(50_000, 0.2)))
    run = runs(server.host, folder="C:\\R\\").start(env={"QUILL_PATH": "D:\\Env\\jre\\bin"})
    run.wait_status(lambda t: t.startswith("Downloaded "))
    wine.reg_add("HKEY_CURRENT_USER\\Environment", "QUILL_PATH", "E:\\Changed\\jre\\bin")
    finish_with_launch(run)
    assert wine.reg_query("HKEY_CURRENT_USER\\Environment", "QUILL_PATH") == "D:\\Env\\jre\\bin;C:\\R\\jre\\bin"


def test_value_too_long_is_not_written(runs, serve, wine, small_zip):
    appended = ";C:\\R\\jre\\bin"
    old = "D:\\" + "x" * (32_768 - 3 - len(appended))  # one character beyond 32,767 with the new entry
    assert len(old + appended) == 32_768
    server = serve(small_zip)
    run = runs(server.host, folder="C:\\R\\").start(env={"QUILL_PATH": old})
    finish_with_launch(run)
    assert run.proc.returncode == 0, "the window goes on whatever the registration's result"
    assert wine.reg_query("HKEY_CURRENT_USER\\Environment", "QUILL_PATH") is None
    assert "The new QUILL_PATH value would be longer than 32767 characters; not written." in run.log()


# --- Pause and Resume -------------------------------------------------------------------

def test_pause_and_resume_a_trickled_download(runs, serve):
    payload = S.runtime_zip(padding=1_000_000)
    server = serve(payload, Reply(trickle=(20_000, 0.05)))
    run = runs(server.host).start()
    run.wait_status(lambda t: t.startswith("Downloaded ") and int(t.split()[1].split("/")[0]) >= 100)
    run.click("Pause")
    window, found = run.wait_status("Download paused.")
    assert button(found) == ("Resume", True), found
    shot = run.screenshot("paused", window)
    assert_colours(shot, S.ACTION, S.ACTION)
    run.keep_for_docs(shot, "paused")
    time.sleep(1.0)
    assert run.status_text() == "Download paused.", "nothing arrives while paused"
    assert len(server.requests) == 1
    run.click("Resume")
    finish_with_launch(run)
    assert run.proc.returncode == 0
    first, resumed = server.requests
    held, total = S.range_of(resumed)
    print("resumed at", held, "of", total)
    assert not S.has_range(first) and 100_000 <= held < total == len(payload), server.requests
    # The archive put together from the two replies unpacks to the very
    # files it was made of.
    assert installed_javaw(run) == STANDIN_JAVAW
    padding = (run.folder_unix / "jre" / "lib" / "padding.bin").read_bytes()
    assert sha256(padding) == sha256(S.padding_bytes(1_000_000)), "padding differs"


# --- the log ----------------------------------------------------------------------------

def progress_counts(lines, total):
    """The byte counts of the download's "received/total" lines."""
    suffix = "/%d" % total
    return [int(l[:-len(suffix)]) for l in lines if l.endswith(suffix) and l[:-len(suffix)].isdigit()]


def test_log_is_written_out_every_second_while_bytes_arrive_and_ends_with_the_final_state(runs, serve):
    # About six seconds of download at 400 KB/s: the buffered log reaches its
    # file while the window runs, with a progress line at most once a second
    # (not one per receive) and every status change.
    payload = S.runtime_zip(padding=2_400_000)
    server = serve(payload, Reply(trickle=(20_000, 0.05)))
    run = runs(server.host).start()
    run.wait_status(lambda t: t.startswith("Downloaded ") and int(t.split()[1].split("/")[0]) >= 200)
    time.sleep(1.5)
    early = progress_counts(harness.read_log(run.log_path), len(payload))
    time.sleep(1.5)
    later = progress_counts(harness.read_log(run.log_path), len(payload))
    print("progress lines seen while downloading:", early, later)
    assert early and early[-1] >= 200_000, early
    assert later[-1] > early[-1], (early, later)
    finish_with_launch(run)
    lines = run.log()
    counts = progress_counts(lines, len(payload))
    seconds = len(payload) / 400_000
    print("%d progress lines for about %.1f s of download: %s" % (len(counts), seconds, counts))
    # Hundreds of receives, a line about every second (the first, one a
    # second, the last).
    assert 4 <= len(counts) <= seconds + 4, counts
    assert counts == sorted(counts) and counts[-1] == len(payload), counts
    # One line per change of status, the download's in the first progress's
    # figures; the last is the final state.
    statuses = [l for l in lines if l.startswith("Status: ")]
    assert len(statuses) == 5 and statuses[1].startswith("Status: Downloaded "), statuses
    assert [statuses[0]] + statuses[2:] == ["Status: Connecting...", "Status: Initializing unzipper...",
                                            "Status: Extracting...", "Status: JRE is ready!"], statuses
    assert lines_in_order(lines, [statuses[1], "Download complete.", "Status: Initializing unzipper...",
                                  "Status: Extracting...", "Success.", "Status: JRE is ready!"]), statuses


def test_log_shows_a_failed_download_while_the_window_waits(runs, serve, small_zip):
    server = serve(small_zip, Reply(status=404, body=b"not here"))
    run = runs(server.host).start()
    run.wait_status("HTTP error 404!")
    # Read while the window still shows the failure: written out at the change.
    lines = harness.read_log(run.log_path)
    statuses = [l for l in lines if l.startswith("Status: ")]
    assert statuses[-1] == "Status: HTTP error 404!", statuses
    assert "Error code 404!" in lines, lines[-20:]
    run.close()
    assert run.wait_exit(timeout=30) == 1


# --- download failures --------------------------------------------------------------------

FAILURES = [
    ("http-404", Reply(status=404, body=b"not here"), "HTTP error 404!"),
    ("status-not-a-number", Reply(status_line="HTTP/1.1 abc Broken"), "Download error!"),
    ("conflicting-lengths", Reply(headers=[("content-length", "7")]), "Error in HTTP header!"),
    ("no-length", Reply(length=None), "Error: Missing content-length!"),
]


@pytest.mark.parametrize("name,failure,text", FAILURES, ids=[f[0] for f in FAILURES])
def test_download_failure_after_data_then_retry_resumes(runs, serve, small_zip, name, failure, text):
    # 100,000 bytes arrive, the connection drops; the window's own reconnect
    # meets the failure; Retry asks for the rest and completes.
    server = serve(small_zip, Reply(close_after=100_000), failure)
    run = runs(server.host).start()
    window, found = run.wait_status(text)
    assert button(found) == ("Retry", True), found
    shot = run.screenshot(name, window)
    assert_colours(shot, S.ERROR, S.ERROR)
    if name == "http-404":
        run.keep_for_docs(shot, "download-failed")
    run.click("Retry")
    finish_with_launch(run)
    assert run.proc.returncode == 0
    ranges = [S.range_of(r) for r in server.requests]
    print(ranges)
    assert ranges == [None, (100_000, len(small_zip)), (100_000, len(small_zip))], ranges
    assert installed_javaw(run) == STANDIN_JAVAW


# A first reply that fails before any data arrives: the retry asks for the
# whole archive again. (name, reply, status text)
FIRST_REPLY_FAILURES = [
    ("404_on_the_first_reply", Reply(status=404), "HTTP error 404!"),
    # A 32-bit process cannot get 2,147,483,647 bytes in one piece.
    ("not_enough_memory_for_the_declared_length", Reply(length=" 2147483647", body=b""), "Not enough memory!"),
]


@pytest.mark.parametrize("name,failure,text", FIRST_REPLY_FAILURES, ids=[f[0] for f in FIRST_REPLY_FAILURES])
def test_failed_first_reply_then_retry_asks_for_the_whole_archive(runs, serve, small_zip, name, failure, text):
    server = serve(small_zip, failure)
    run = runs(server.host).start()
    window, found = run.wait_status(text)
    assert button(found) == ("Retry", True), found
    assert_colours(run.screenshot(name, window), S.ERROR)
    run.click("Retry")
    finish_with_launch(run)
    assert [S.range_of(r) for r in server.requests] == [None, None], server.requests


def cut_four_times(after):
    """Replies that lose the connection four times: after that many body
    bytes, then three times right after the header, so that the window's
    three reconnects find nothing more and it shows "Disconnected!"."""
    return [Reply(close_after=after)] + [Reply(close_after=0) for _ in range(3)]


def test_connection_refused_then_retry_resumes(runs, serve, small_zip):
    reserved, host = free_loopback_address()
    reserved.close()
    server = serve(small_zip, *cut_four_times(120_000), kind=S.ReusableServer, host=host)
    run = runs(host).start()
    run.wait_status("Disconnected!", timeout=60)
    server.stop()
    run.click("Retry")
    window, found = run.wait_status("Could not connect to the server!")
    assert button(found) == ("Retry", True), found
    assert_colours(run.screenshot("connect", window), S.ERROR, S.ERROR)
    requests = list(server.requests)
    server = serve(small_zip, kind=S.ReusableServer, host=host)
    run.click("Retry")
    finish_with_launch(run)
    ranges = [S.range_of(r) for r in requests + server.requests]
    assert ranges == [None] + [(120_000, len(small_zip))] * 4, ranges


def test_disconnect_then_retry_resumes(runs, serve, small_zip):
    server = serve(small_zip, *cut_four_times(150_000))
    run = runs(server.host).start()
    window, found = run.wait_status("Disconnected!", timeout=60)
    assert button(found) == ("Retry", True), found
    state = run.probe()[0]
    print(state)
    # The bar was last redrawn within a hundredth of the total (and one
    # chunk) before the 150,000th byte.
    assert (state["high"], state["colour"]) == (len(small_zip) // 1000, "ff0000"), state
    assert 150 - (len(small_zip) // 100 + 2048) // 1000 - 1 <= state["pos"] <= 150, state
    shot = run.screenshot("disconnected", window)
    assert_colours(shot, S.ERROR, S.ERROR)
    run.keep_for_docs(shot, "disconnected")
    run.click("Retry")
    finish_with_launch(run)
    assert [S.range_of(r) for r in server.requests] == [None] + [(150_000, len(small_zip))] * 4, server.requests
    assert installed_javaw(run) == STANDIN_JAVAW


# --- a lost connection resumes by itself ---------------------------------------------------

def gaps(times):
    """Seconds between one request and the next."""
    return [round(b - a, 2) for a, b in zip(times, times[1:])]


def test_two_cuts_then_the_download_installs_without_a_click(runs, serve, small_zip):
    server = serve(small_zip, Reply(close_after=100_000), Reply(close_after=50_000))
    run = runs(server.host).start()
    states = run.probe(watch=60, interval=20, until=["JRE is ready!", "Disconnected!"])
    texts = [s["text"] for s in states]
    reconnecting = [s for s in states if s["text"] == "Reconnecting..."]
    print(sorted(set(texts), key=texts.index)[:12], len(reconnecting))
    assert texts[-1] == "JRE is ready!", texts[-5:]
    assert "Disconnected!" not in texts, texts
    # While it waits the button stays Pause, in the action colour.
    assert reconnecting and all((s["button"], s["enabled"], s["colour"]) == ("Pause", 1, "0080c0")
                                for s in reconnecting), reconnecting[:3]
    finish_with_launch(run)
    ranges = [S.range_of(r) for r in server.requests]
    assert ranges == [None, (100_000, len(small_zip)), (150_000, len(small_zip))], ranges
    waited = gaps(server.request_times)
    print("seconds between requests:", waited)
    # The first reconnect after 1 s, the second after 2 s.
    assert 0.9 <= waited[0] < 4 and 1.9 <= waited[1] < 5, waited
    lines = run.log()
    assert lines_in_order(lines, ["Connection lost; reconnecting in 1 s (1 of 3).", "Reconnecting...",
                                  "Connection lost; reconnecting in 2 s (2 of 3).", "Reconnecting..."]), lines
    assert installed_javaw(run) == STANDIN_JAVAW


@pytest.mark.parametrize("home", ["jdk-21.0.5+11-jre", ""], ids=["top-folder", "bin-at-root"])
def test_vendor_archive_resumed_after_a_cut_installs_into_jre(runs, serve, wine, home):
    payload = S.runtime_zip(padding=300_000, home=home)
    server = serve(payload, Reply(close_after=100_000))
    run = runs(server.host).start()
    finish_with_launch(run)
    assert run.proc.returncode == 0
    ranges = [S.range_of(r) for r in server.requests]
    assert ranges == [None, (100_000, len(payload))], ranges
    assert installed_javaw(run) == STANDIN_JAVAW
    padding = (run.folder_unix / "jre" / "lib" / "padding.bin").read_bytes()
    assert sha256(padding) == sha256(S.padding_bytes(300_000)), "padding differs"
    assert sorted(p.name for p in run.folder_unix.iterdir()) == ["jre"], list(run.folder_unix.iterdir())


def test_archive_without_a_runtime_fails_to_unpack_with_its_reason(runs, serve):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as archive:
        archive.writestr("jdk-21.0.5+11/bin/java.exe", b"MZ not the windowed runtime")
    payload = out.getvalue()
    server = serve(payload)
    run = runs(server.host).start()
    window, found = run.wait_status("The archive holds no Java runtime (no bin/javaw.exe).", timeout=60)
    assert button(found) == ("Retry", True), found
    assert "The archive holds no Java runtime (no bin/javaw.exe)." in harness.read_log(run.log_path)
    assert not run.folder_unix.exists() or list(run.folder_unix.iterdir()) == [], list(run.folder_unix.iterdir())
    run.close()
    assert run.wait_exit(timeout=30) == 1


def test_four_cuts_end_in_disconnected_with_retry(runs, serve, small_zip):
    server = serve(small_zip, *cut_four_times(100_000))
    run = runs(server.host).start()
    window, found = run.wait_status("Disconnected!", timeout=60)
    assert button(found) == ("Retry", True), found
    waited = gaps(server.request_times)
    print("seconds between requests:", waited)
    assert len(server.requests) == 4, server.requests
    assert 0.9 <= waited[0] < 4 and 1.9 <= waited[1] < 5 and 3.9 <= waited[2] < 7, waited
    time.sleep(5)
    assert len(server.requests) == 4, "no fourth reconnect"
    assert run.status_text() == "Disconnected!"
    lines = run.log()
    assert "Connection lost; reconnecting in 4 s (3 of 3)." in lines, lines
    run.click("Retry")
    finish_with_launch(run)
    assert [S.range_of(r) for r in server.requests] == [None] + [(100_000, len(small_zip))] * 4, server.requests


def test_pause_while_reconnecting_stops_the_download(runs, serve, small_zip):
    # Three losses: the third reconnect waits 4 s, and Pause comes within it.
    server = serve(small_zip, *cut_four_times(100_000)[:3])
    run = runs(server.host).start()
    harness.wait_for(lambda: len(server.requests) == 3, timeout=60, what="the second reconnect")
    window, found = run.wait_status("Reconnecting...", timeout=10)
    assert button(found) == ("Pause", True), found
    shot = run.screenshot("reconnecting", window)
    assert_colours(shot, S.ACTION, S.ACTION)
    run.keep_for_docs(shot, "reconnecting")
    run.click("Pause")
    window, found = run.wait_status("Download paused.")
    assert button(found) == ("Resume", True), found
    time.sleep(6)
    assert len(server.requests) == 3, "the reconnect was cancelled"
    assert run.status_text() == "Download paused."
    run.click("Resume")
    finish_with_launch(run)
    assert [S.range_of(r) for r in server.requests] == [None] + [(100_000, len(small_zip))] * 3, server.requests
    assert installed_javaw(run) == STANDIN_JAVAW


# --- unpacking failures -------------------------------------------------------------------

def test_truncated_archive_cannot_be_unzipped_and_retry_uses_the_same_bytes(runs, serve, small_zip):
    truncated = small_zip[:len(small_zip) // 2]
    server = serve(truncated)
    run = runs(server.host).start()
    window, found = run.wait_status("Could not unzip the archive!", timeout=60)
    assert button(found) == ("Retry", True), found
    shot = run.screenshot("unzip-failed", window)
    assert_colours(shot, S.ERROR, S.ERROR)
    run.keep_for_docs(shot, "unzip-failed")
    run.click("Retry")
    # The same bytes fail the same way, and nothing is downloaded again.
    harness.wait_for(lambda: run.log().count("Failed to initialize zip archive!") == 2, what="a second unzip")
    window, found = run.wait_status("Could not unzip the archive!")
    assert button(found) == ("Retry", True), found
    assert len(server.requests) == 1, server.requests
    run.close()
    assert run.wait_exit() == 1
    assert "JRE download aborted!" in run.log()


def test_blocked_file_cannot_be_overwritten_then_retry_unpacks_the_same_bytes(runs, serve, small_zip):
    server = serve(small_zip)
    run = runs(server.host)
    blocker = run.folder_unix / "jre" / "bin" / "javaw.exe"
    blocker.mkdir(parents=True)
    (blocker / "keep.txt").write_text("a folder where a file belongs")
    run.start()
    window, found = run.wait_status("Failed to overwrite files!", timeout=60)
    assert button(found) == ("Retry", True), found
    assert_colours(run.screenshot("overwrite-failed", window), S.ERROR)
    shutil.rmtree(blocker)
    run.click("Retry")
    finish_with_launch(run)
    assert run.proc.returncode == 0
    assert len(server.requests) == 1, "unpacked again from the bytes held"
    assert installed_javaw(run) == STANDIN_JAVAW


# --- closing -------------------------------------------------------------------------------

def test_closing_while_downloading_stops_the_download(runs, serve):
    payload = S.runtime_zip(padding=2_000_000)
    server = serve(payload, Reply(trickle=(10_000, 0.1)))  # would take 20 s
    run = runs(server.host).start()
    run.wait_status(lambda t: t.startswith("Downloaded ") and not t.startswith("Downloaded 0/"))
    shot = run.screenshot("before-close")
    run.close()
    started = time.time()
    assert run.wait_exit(timeout=30) == 1
    print("ended %.1f s after the close" % (time.time() - started))
    lines = run.log()
    # The worker was stopped and ended its attempt (closing its socket)
    # before the program's end, not cut off by it.
    last_progress = max(i for i, l in enumerate(lines) if l.endswith("/%d" % len(payload)))
    tail = lines[last_progress + 1:]
    print(tail)
    assert tail.index("Socket closed.") < tail.index("JRE download aborted!"), tail
    assert "Download complete." not in lines
    assert lines[-2] == "main() returning with exit code 1"
    assert not (run.folder_unix / "jre").exists()


def test_closing_when_ready_is_still_an_abort(runs, serve, wine, small_zip):
    server = serve(small_zip)
    run = runs(server.host).start()
    run.wait_status("JRE is ready!", timeout=60)
    run.close()
    assert run.wait_exit() == 1
    assert "JRE download aborted!" in run.log()
    # What was done before the close stays done.
    assert installed_javaw(run) == STANDIN_JAVAW
    assert wine.reg_query("HKEY_CURRENT_USER\\Environment", "QUILL_PATH") == FOLDER + "jre\\bin"


# --- the required file -----------------------------------------------------------------------

def test_required_file_is_checked_in_installer_mode(runs, serve, small_zip, app_dir):
    server = serve(small_zip)
    run = runs(server.host, strings={2: "needed.dat"}).start()
    status, text = harness.uidriver(run.prefix, "dump", "--title", "Error")
    print(text)
    window, controls = harness.parse_dump(text)
    assert status == 0 and any("The required file needed.dat cannot be found." in c["text"] for c in controls)
    harness.uidriver(run.prefix, "click", "--title", "Error", "--button", "OK")
    assert run.wait_exit() == 1
    assert server.requests == [], "no download without the required file"
    assert "JRE download aborted!" not in run.log()

    (app_dir / "needed.dat").write_text("here")
    run = runs(server.host, strings={2: "needed.dat"}).start()
    finish_with_launch(run)
    assert run.proc.returncode == 0 and len(server.requests) == 1


# --- a large archive (worker events must not flood the window) ----------------------------------

def test_200_mb_archive_shows_progress_and_completes(runs, serve):
    payload = S.big_runtime_zip()
    total_kb = len(payload) // 1000
    server = serve(payload, kind=S.StreamingServer)
    run = runs(server.host).start()
    states = run.probe(watch=240, interval=20, until=["JRE is ready!", "Disconnected!", "Download error!"])
    texts = [s["text"] for s in states]
    figures = kb_figures(texts, total_kb)
    print("%d states, %d kilobyte figures: %s ... %s" % (len(states), len(figures), figures[:5], figures[-5:]))
    assert len(set(figures)) >= 3, figures
    assert figures == sorted(figures), figures
    assert texts[-1] == "JRE is ready!", texts[-5:]
    finish_with_launch(run)
    assert run.proc.returncode == 0
    assert installed_javaw(run) == STANDIN_JAVAW
