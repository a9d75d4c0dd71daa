"""The progress window on high-DPI screens, end to end: with the display's DPI
set to 144 and 192 (150 % and 200 %; the user's LogPixels value under
HKEY_CURRENT_USER\\Control Panel\\Desktop, which Wine reads for each program it
starts), the window, its rows, its font and its icon are made at that DPI:
the client area, the rows and the drawn text grow with it, and every status
shown stays inside its row.
Wine differences met here:
- Wine never stretches a window as a bitmap, whatever the program declares;
  what these tests show is that the window lays itself out at the DPI, which
  is what keeps it sharp on Windows. A test of the stretching itself would
  need Windows.
- Wine has one DPI for every screen and never sends WM_DPICHANGED; the
  message is unit-tested (tests/unit/ui/progress_window_test.cpp).
- Under Xvfb there is no taskbar; the taskbar button's progress is
  unit-tested (tests/unit/ui/taskbar_progress_test.cpp).
"""
import contextlib

import pytest

import installer_support as S
from http_test_server import Reply
from installer_support import installer_runs, wine  # noqa: F401 (fixtures)

DESKTOP_KEY = "HKEY_CURRENT_USER\\Control Panel\\Desktop"


def scaled(length, dpi):
    """A length of the 96-dpi layout at dpi, rounded as MulDiv rounds."""
    return (length * dpi + 48) // 96


@contextlib.contextmanager
def screen_dpi(prefix, dpi):
    prefix.reg_add(DESKTOP_KEY, "LogPixels", str(dpi), kind="REG_DWORD")
    try:
        yield
    finally:
        prefix.reg_delete(DESKTOP_KEY, "LogPixels")


def client_width(window):
    return int(window["client"].split(",")[0])


def ink_box(png, colour, dpi, width):
    """(left, top, right, bottom) of the pixels of colour in the status row of
    a client screenshot at dpi, width pixels wide, or None."""
    row = scaled(24, dpi)
    pixels = S.pixels(png, 0, 0, width, row)
    found = [(i % width, i // width) for i, p in enumerate(pixels) if p == colour]
    if not found:
        return None
    xs, ys = [x for x, _ in found], [y for _, y in found]
    return min(xs), min(ys), max(xs), max(ys)


def check_layout(window, found, dpi):
    # 320 by 72 scaled, wider where a text of the language needs it at that
    # DPI (in English the unpacker's "no Java runtime" failure does; the exact
    # width, measured in the window's font, is unit-tested).
    width, height = (int(v) for v in window["client"].split(","))
    assert scaled(320, dpi) <= width <= 1024 and height == scaled(72, dpi), window
    row = scaled(24, dpi)
    rows = {name: found[name]["rect"] for name in ("static", "msctls_progress32", "button")}
    assert rows == {"static": "0,0,%d,%d" % (width, row), "msctls_progress32": "0,%d,%d,%d" % (row, width, row),
                    "button": "0,%d,%d,%d" % (2 * row, width, row)}, found
    # Still centred on the screen.
    x, y, w, h = (int(v) for v in window["rect"].split(","))
    assert abs(x - (1024 - w) // 2) <= 1 and abs(y - (768 - h) // 2) <= 1, window["rect"]


def check_text_drawn_at_dpi(shot, window, colour, dpi, text):
    """The status text is drawn in a font of the DPI's size, whole: not at
    the edges of its row (a cut text touches them)."""
    width = client_width(window)
    box = ink_box(shot, colour, dpi, width)
    assert box, (shot, text, "no text drawn")
    left, top, right, bottom = box
    print("%s at %d dpi: ink %r" % (text, dpi, box))
    # 9 points are 18 pixels at 144 dpi and 24 at 192: the capitals and
    # descenders of a status span well over half of that (about 9 pixels at 96).
    assert bottom - top + 1 >= scaled(9, dpi) * 0.8, (text, box)
    assert left > 0 and right < width - 1 and top > 0 and bottom < scaled(24, dpi) - 1, (text, box)


@pytest.mark.parametrize("dpi", [144, 192])
def test_progress_window_at_high_dpi(wine, app_dir, installer_runs, http_server, dpi):
    payload = S.runtime_zip(padding=1000)
    with screen_dpi(wine, dpi):
        # A failure first: the red status of a reply the server refuses,
        # held back for a while so that the window first shows its grey
        # "Connecting..." (less than the launcher's 5 s socket timeout; should
        # a slow machine reach it all the same, the attempt after it is
        # refused too).
        refusal = Reply(status=404, body=b"not here")
        refused = http_server(payload, Reply(status=404, body=b"not here", split=(4,), split_delay=4.0), refusal,
                              refusal, refusal)
        run = installer_runs(wine, app_dir, refused.host, digest=S.sha256(payload), name="Refused.exe")
        run.start()
        window, found = run.wait_window()
        assert found["static"]["text"] == "Connecting...", found
        check_layout(window, found, dpi)
        shot = run.screenshot("connecting-%d" % dpi, window)
        check_text_drawn_at_dpi(shot, window, S.WAITING, dpi, "Connecting...")
        run.keep_for_docs(shot, "connecting-%ddpi" % dpi)
        window, found = run.wait_status("HTTP error 404!")
        check_layout(window, found, dpi)
        shot = run.screenshot("failed-%d" % dpi, window)
        check_text_drawn_at_dpi(shot, window, S.ERROR, dpi, "HTTP error 404!")
        run.keep_for_docs(shot, "download-failed-%ddpi" % dpi)
        run.close()
        run.wait_exit()

        # Then a whole run: downloading, paused, extracting, ready. The
        # archive's many small files keep "Extracting..." up long enough to
        # be seen.
        payload = S.runtime_zip(total=1_500_000, files=3000)
        server = http_server(payload, Reply(trickle=(20_000, 0.05)))
        run = installer_runs(wine, app_dir, server.host, digest=S.sha256(payload))
        run.start()
        window, found = run.wait_window()
        check_layout(window, found, dpi)
        window, found = run.wait_status(lambda t: t.startswith("Downloaded ") and not t.startswith("Downloaded 0/"))
        for _ in range(5):  # the status line is redrawn for each progress message
            shot = run.screenshot("downloading-%d" % dpi, window)
            if ink_box(shot, S.ACTION, dpi, client_width(window)):
                break
        check_text_drawn_at_dpi(shot, window, S.ACTION, dpi, found["static"]["text"])
        run.keep_for_docs(shot, "downloading-%ddpi" % dpi)
        run.click("Pause")
        window, found = run.wait_status("Download paused.")
        check_layout(window, found, dpi)
        shot = run.screenshot("paused-%d" % dpi, window)
        check_text_drawn_at_dpi(shot, window, S.ACTION, dpi, "Download paused.")
        run.keep_for_docs(shot, "paused-%ddpi" % dpi)
        run.click("Resume")
        window, found = run.wait_status("Extracting...", timeout=90)
        check_layout(window, found, dpi)
        for _ in range(5):
            shot = run.screenshot("extracting-%d" % dpi, window)
            if ink_box(shot, S.WAITING, dpi, client_width(window)):
                break
        check_text_drawn_at_dpi(shot, window, S.WAITING, dpi, "Extracting...")
        run.keep_for_docs(shot, "extracting-%ddpi" % dpi)
        window, found = run.wait_status("JRE is ready!", timeout=60)
        shot = run.screenshot("ready-%d" % dpi, window)
        check_text_drawn_at_dpi(shot, window, S.READY, dpi, "JRE is ready!")
        run.keep_for_docs(shot, "ready-%ddpi" % dpi)
        assert found["button"]["text"] == "Launch Numo", found
        run.click("Launch Numo")
        assert run.wait_exit() == 0
        assert "Failed to create the window font" not in " ".join(run.log())


def test_progress_window_at_96_dpi_is_unchanged(wine, app_dir, installer_runs, http_server):
    # The same measure at the usual DPI, so that the figures above are known
    # to come from the DPI and not from the measure.
    payload = S.runtime_zip(padding=300_000)
    refused = http_server(payload, Reply(status=404, body=b"not here"))
    run = installer_runs(wine, app_dir, refused.host, digest=S.sha256(payload), name="Refused.exe")
    run.start()
    window, found = run.wait_status("HTTP error 404!")
    check_layout(window, found, 96)
    shot = run.screenshot("failed-96", window)
    box = ink_box(shot, S.ERROR, 96, client_width(window))
    print("ink at 96 dpi", box)
    assert box and box[3] - box[1] + 1 < scaled(9, 144) * 0.8, box
    run.close()
    run.wait_exit()
