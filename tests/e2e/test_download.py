"""The runtime downloader against the project's own HTTP/1.1 test server and
against nginx: request bytes, header parsing, every failure row, stop, resume,
retry and clean-up, driven by tests/fixtures/dldriver without any window.

The reply tables run through both transports: the socket exchange (a bare
host name) and WinHTTP (the same server named "http://<address>"), which keep
the archive by the same rules. Where WinHTTP itself reads a reply otherwise,
the table says so (WINHTTP_DIFFERENCES)."""
import os
import random

import pytest

from download_support import (REDIRECT_STATUSES, REQUEST_PATH, DriverRun, first_request, lines_in_order,
                              ranged_request, run_driver, sha256)
from http_test_server import Reply, build_reply, free_loopback_address

PAYLOAD = random.Random(5).randbytes(5000)
SOCKET_LINES = ["Initialising Winsock... ", "Initialised.", "Socket created."]
CLOSE_LINES = ["Socket closed.", "Disposing Winsock... ", "Disposed."]


@pytest.fixture
def server(http_server):
    return http_server(PAYLOAD)


def only_event(run):
    assert len(run.events) == 1, run
    return run.events[0]


def test_first_attempt_sends_exact_request_and_completes(prefix64, server):
    run = run_driver(prefix64, server.host, ["running", "wait", "running", "state", "cleanup:0", "state"])
    print(run)
    assert server.requests == [first_request(server.host)], server.requests
    event = only_event(run)
    assert (event["event"], event["value"], event["received"], event["total"]) == ("DL_COMPLETE", 0, 5000, 5000), event
    assert run.states[0]["sha256"] == sha256(PAYLOAD), run.states
    # cleanup(0) keeps the archive and its counts.
    assert run.states[1]["data"] == 1 and run.states[1]["sha256"] == sha256(PAYLOAD), run.states
    assert "unlocked_received=5000" in run.text and "unlocked_total=5000" in run.text, run
    expected = (SOCKET_LINES + ["Resolving %s..." % server.host, "Connecting to %s : 80" % server.host,
                                "Socket connected.", "", "Sending HTTP Request:"]
                + ["Receiving HTTP Reply:", "HTTP/1.1 200 OK", "Content-Length: 5000", "",
                   "Parsed HTTP response header.", "Response code: 200", "Content length: 5000", "5000/5000",
                   "Download complete."] + CLOSE_LINES
                + ["Downloader thread joined with return code 0", "Downloader cleaned up successfully."])
    assert lines_in_order(run.lines, expected), run
    # dlIsRunning: 1 while the worker may go on; the worker does not clear it itself.
    assert [l for l in run.lines if l.startswith("DRIVER RUNNING")] == ["DRIVER RUNNING 1"] * 2, run
    assert event["progress"] >= 1, event


@pytest.mark.parametrize("transport", ["socket", "winhttp"])
def test_close_mid_body_is_disconnected_then_resume_asks_for_the_rest(prefix64, server, transport):
    server.queue(Reply(close_after=1000))
    run = run_driver(prefix64, server_setting(server, transport),
                     ["wait", "state", "stop", "resume", "wait", "state", "cleanup:0"])
    print(run)
    cut, done = run.events
    assert (cut["event"], cut["received"], cut["total"]) == ("DL_DISCONNECTED", 1000, 5000), cut
    assert run.states[0]["sha256"] == sha256(PAYLOAD[:1000]), run.states
    # WinHTTP may see the close as the reply's end or as a failed read.
    assert ("Connection closed before the download was complete!" in run.lines
            or (transport == "winhttp" and any(l.startswith("WinHttpReadData failed (0x") for l in run.lines))), run
    assert len(server.requests) == 2, server.requests
    assert is_first_request(server.requests[0], server.host, transport), server.requests
    assert is_ranged_request(server.requests[1], server.host, 1000, 5000, transport), server.requests
    assert (done["event"], done["received"], done["total"]) == ("DL_COMPLETE", 5000, 5000), done
    assert run.states[1]["sha256"] == sha256(PAYLOAD), run.states
    assert "Response code: 206" in run.lines and "Downloader thread joined with return code 0" in run.lines, run


def test_header_accepted_but_no_body_resumes_from_zero(prefix64, server):
    server.queue(Reply(close_after=0))
    run = run_driver(prefix64, server.host, ["wait", "stop", "resume", "wait", "state"])
    print(run)
    assert [(e["event"], e["received"], e["total"]) for e in run.events] == [
        ("DL_DISCONNECTED", 0, 5000), ("DL_COMPLETE", 5000, 5000)], run
    assert server.requests[1] == ranged_request(server.host, 0, 5000), server.requests
    assert run.states[0]["sha256"] == sha256(PAYLOAD), run.states


def test_retry_after_404_without_data_asks_for_the_whole_archive(prefix64, server):
    server.queue(Reply(status=404, body=b"not here"))
    run = run_driver(prefix64, server.host, ["wait", "stop", "stop", "resume", "wait", "state", "cleanup:0"])
    print(run)
    failed, done = run.events
    assert (failed["event"], failed["value"], failed["total"]) == ("DL_FAILED", 404, -1), failed
    assert lines_in_order(run.lines, ["Parsed HTTP response header.", "Error code 404!"]), run
    # The second dlStop has no worker left to join.
    assert run.step_results("STOP") == [1, 0], run
    assert "Failed to join downloader thread in dlStop!" in run.lines, run
    assert server.requests == [first_request(server.host)] * 2, server.requests
    assert done["event"] == "DL_COMPLETE" and run.states[0]["sha256"] == sha256(PAYLOAD), run
    # The failed worker's exit code was 1, the completed one's 0; cleanup logs the last.
    assert "Downloader thread joined with return code 0" in run.lines, run


# Every row of the reply table: (name, reply, event, value, bytes held, total, log lines).
FIRST_REPLY_CASES = [
    ("200", Reply(), "DL_COMPLETE", 0, 5000, 5000, ["Response code: 200", "Content length: 5000"]),
    ("206 to a plain request", Reply(status=206, content_range="bytes 0-4999/5000"), "DL_COMPLETE", 0, 5000, 5000,
     ["Response code: 206"]),
    ("201", Reply(status=201), "DL_COMPLETE", 0, 5000, 5000, ["Response code: 201"]),
    ("299", Reply(status=299), "DL_COMPLETE", 0, 5000, 5000, ["Response code: 299"]),
    ("404", Reply(status=404, body=b"gone"), "DL_FAILED", 404, 0, -1,
     ["Parsed HTTP response header.", "Error code 404!"]),
    ("500", Reply(status=500, body=b""), "DL_FAILED", 500, 0, -1, ["Error code 500!"]),
    ("199", Reply(status=199, body=b""), "DL_FAILED", 199, 0, -1, ["Error code 199!"]),
    ("300", Reply(status=300, body=b""), "DL_FAILED", 300, 0, -1, ["Error code 300!"]),
    ("416", Reply(status=416, body=b""), "DL_FAILED", 416, 0, -1, ["Error code 416!"]),
    ("status not a number", Reply(status_line="HTTP/1.1 abc Strange"), "DL_FAILED", 0, 0, -1, ["Error code 0!"]),
    ("status spaced out", Reply(status_line="HTTP/1.1 2 0 0 OK"), "DL_COMPLETE", 0, 5000, 5000,
     ["Response code: 200"]),
    ("HTTP/1.0", Reply(version="HTTP/1.0"), "DL_COMPLETE", 0, 5000, 5000,
     ["HTTP/1.0 200 OK", "Response code: 200", "Content length: 5000", "5000/5000"]),
    ("HTTP/1.0 that closes after the body", Reply(version="HTTP/1.0", headers=[("Connection", "close")],
                                                  close_after=5000),
     "DL_COMPLETE", 0, 5000, 5000, ["HTTP/1.0 200 OK", "5000/5000", "Download complete."]),
    ("HTTP/1.0 without a length", Reply(version="HTTP/1.0", length=None), "DL_FAILED", -4, 0, -1,
     ["HTTP/1.0 200 OK", "No content length declared in HTTP response header!"]),
    ("HTTP/1.2", Reply(version="HTTP/1.2"), "DL_FAILED", -3, 0, -1,
     ["HTTP/1.2 200 OK", "Invalid HTTP response header!"]),
    ("short status", Reply(status_line="HTTP/1.1 20"), "DL_FAILED", -3, 0, -1, ["Invalid HTTP response header!"]),
    ("no length", Reply(length=None), "DL_FAILED", -4, 0, -1,
     ["Parsed HTTP response header.", "Response code: 200", "No content length declared in HTTP response header!"]),
    ("lower-case length name", Reply(length_name="content-length"), "DL_COMPLETE", 0, 5000, 5000,
     ["content-length: 5000", "Content length: 5000"]),
    ("upper-case length name", Reply(length_name="CONTENT-LENGTH"), "DL_COMPLETE", 0, 5000, 5000,
     ["CONTENT-LENGTH: 5000", "Content length: 5000"]),
    ("lower-case range name on a plain request", Reply(status=206, content_range=None,
                                                       headers=[("content-range", "bytes 0-4999/5000")]),
     "DL_COMPLETE", 0, 5000, 5000, ["content-range: bytes 0-4999/5000", "Response code: 206"]),
    ("the same length twice", Reply(headers=[("content-length", "5000")]), "DL_COMPLETE", 0, 5000, 5000,
     ["Content-Length: 5000", "content-length: 5000", "Content length: 5000"]),
    ("conflicting lengths", Reply(headers=[("Content-Length", "4000")]), "DL_FAILED", -3, 0, -1,
     ["Content-Length 4000 differs from the earlier 5000!", "Invalid HTTP response header!"]),
    ("conflicting lengths, the larger second", Reply(length=" 4000", body=PAYLOAD[:4000],
                                                     headers=[("Content-Length", "5000")]),
     "DL_FAILED", -3, 0, -1, ["Content-Length 5000 differs from the earlier 4000!"]),
    ("negative length", Reply(length=" -5"), "DL_FAILED", -3, 0, -1,
     ["Content-Length: -5", "Invalid HTTP response header!"]),
    ("length with a plus sign", Reply(length=" +5000"), "DL_FAILED", -3, 0, -1,
     ["Content-Length: +5000", "Invalid HTTP response header!"]),
    ("length in hexadecimal", Reply(length=" 0x1388"), "DL_FAILED", -3, 0, -1, ["Invalid HTTP response header!"]),
    ("two lengths in one field", Reply(length=" 5000, 5000"), "DL_FAILED", -3, 0, -1,
     ["Invalid HTTP response header!"]),
    # 2^64 + 5000 and 2^32 + 5000: the value saturates at 2,147,483,647 (which
    # cannot be held) instead of wrapping round to 5000.
    ("length wrapping past 2^64", Reply(length=" 18446744073709556616"), "DL_FAILED", -6, 0, -1,
     ["Content length: 2147483647", "Not enough memory for 2147483647 bytes!"]),
    ("length wrapping past 2^32", Reply(length=" 4294972296"), "DL_FAILED", -6, 0, -1,
     ["Content length: 2147483647", "Not enough memory for 2147483647 bytes!"]),
    ("length with trailing blank", Reply(length=" 5000 "), "DL_FAILED", -3, 0, -1,
     ["Content-Length: 5000 ", "Invalid HTTP response header!"]),
    ("length not a number", Reply(length=" 5k"), "DL_FAILED", -3, 0, -1, ["Invalid HTTP response header!"]),
    ("length right after the colon", Reply(length="5000"), "DL_COMPLETE", 0, 5000, 5000, ["Content length: 5000"]),
    ("length after several blanks", Reply(length="     5000"), "DL_COMPLETE", 0, 5000, 5000,
     ["Content length: 5000"]),
    ("empty length", Reply(length=""), "DL_FAILED", -3, 0, -1, ["Content-Length:", "Invalid HTTP response header!"]),
    ("length of zero", Reply(length=" 0", body=b""), "DL_COMPLETE", 0, 0, 0, ["Content length: 0", "0/0"]),
    ("line feeds alone", Reply(line_end=b"\n"), "DL_COMPLETE", 0, 5000, 5000, ["Content length: 5000"]),
    ("header line of 2048 bytes", Reply(long_line=2048), "DL_COMPLETE", 0, 5000, 5000, ["Content length: 5000"]),
    ("header line of 2049 bytes", Reply(long_line=2049), "DL_FAILED", -3, 0, -1,
     ["HTTP response header line longer than 2048 bytes!", "Invalid HTTP response header!"]),
    ("header of 65536 bytes", Reply(header_size=65536), "DL_COMPLETE", 0, 5000, 5000, ["Content length: 5000"]),
    ("header of 65537 bytes", Reply(header_size=65537), "DL_FAILED", -3, 0, -1,
     ["HTTP response header longer than 65536 bytes!", "Invalid HTTP response header!"]),
    ("endless header", Reply(endless_header=True), "DL_FAILED", -3, 0, -1,
     ["HTTP response header longer than 65536 bytes!", "Invalid HTTP response header!"]),
    ("more body than declared", Reply(extra_body=b"X" * 3000), "DL_COMPLETE", 0, 5000, 5000, ["5000/5000"]),
    ("length that cannot be allocated", Reply(length=" 2147483647"), "DL_FAILED", -6, 0, -1,
     ["Content length: 2147483647", "Not enough memory for 2147483647 bytes!"]),
    ("closed before the header ended", Reply(raw_header=b"HTTP/1.1 200 OK\r\nContent-Le", body=b"", close_after=0),
     "DL_DISCONNECTED", 0, 0, -1, ["Connection closed before the download was complete!"]),
]


# Rows of the table that WinHTTP reads otherwise than the socket exchange:
# name -> (event, value, held, total, log lines).
WINHTTP_DIFFERENCES = {
    # WinHTTP checks the status line itself: it refuses the spaced-out status
    # and the short one as an invalid reply (ERROR_WINHTTP_INVALID_SERVER_RESPONSE).
    "status spaced out": ("DL_FAILED", -3, 0, -1, ["WinHttpReceiveResponse failed (0x2f78)!"]),
    "short status": ("DL_FAILED", -3, 0, -1, ["WinHttpReceiveResponse failed (0x2f78)!"]),
    # The header comes whole from WinHTTP, with no line buffer to outgrow:
    # only the whole header's limit applies (CDNs send long policy lines).
    "header line of 2049 bytes": ("DL_COMPLETE", 0, 5000, 5000, ["Content length: 5000"]),
    # Wine 8 takes a header cut off inside a line as ended there.
    "closed before the header ended": ("DL_FAILED", -4, 0, -1,
                                       ["No content length declared in HTTP response header!"]),
}
# Rows left out for WinHTTP, and why.
WINHTTP_LEFT_OUT = {
    # Wine 8 accepts WINHTTP_OPTION_MAX_RESPONSE_HEADER_SIZE but does not apply
    # it: WinHttpReceiveResponse reads a header without end for as long as it
    # comes (Windows stops at the limit with ERROR_WINHTTP_HEADER_SIZE_OVERFLOW).
    # The 65,537-byte row shows the limit the transport applies itself.
    "endless header",
}


def first_reply_cases(transport):
    """The table's rows as the transport ends them."""
    cases = []
    for name, reply, event, value, held, total, lines in FIRST_REPLY_CASES:
        if transport == "winhttp":
            if name in WINHTTP_LEFT_OUT:
                continue
            if name in WINHTTP_DIFFERENCES:
                event, value, held, total, lines = WINHTTP_DIFFERENCES[name]
        cases.append((name, reply, event, value, held, total, lines))
    return cases


def server_setting(server, transport):
    """The host setting that reaches the test server through the transport."""
    return server.host if transport == "socket" else "http://" + server.host


def is_first_request(request, host, transport):
    """A request for the whole archive, without a Range line."""
    if transport == "socket":
        return request == first_request(host)
    return (request.startswith(("GET %s HTTP/1.1\r\n" % REQUEST_PATH).encode())
            and b"\r\nAccept-Encoding: identity\r\n" in request and b"Range:" not in request)


def run_first_replies(prefix, server, replies, transport="socket"):
    """One driver process runs one download per reply: wait for its final event,
    join, print the state, discard, start the next."""
    server.queue(*replies)
    steps = []
    for _ in replies:
        steps += ["wait", "stop", "state", "cleanup:1", "start"]
    run = run_driver(prefix, server_setting(server, transport), steps[:-1])
    print(run)
    assert len(run.events) == len(replies) and len(run.states) == len(replies), run
    return run


@pytest.mark.parametrize("transport", ["socket", "winhttp"])
def test_first_reply_table(prefix64, server, transport):
    cases = first_reply_cases(transport)
    run = run_first_replies(prefix64, server, [case[1] for case in cases], transport)
    segments = run.segments()
    assert len(segments) == len(cases), run
    failures = []
    for (name, _, event, value, held, total, lines), got, state, segment in zip(
            cases, run.events, run.states, segments):
        seg_lines = segment.split("\n")
        wanted = (event, value, held, total)
        found = (got["event"], got["value"], got["received"], got["total"])
        if found != wanted:
            failures.append("%s: got %r, want %r" % (name, found, wanted))
        if not lines_in_order(seg_lines, lines):
            failures.append("%s: log lines %r not in:\n%s" % (name, lines, segment))
        want_sha = sha256(PAYLOAD[:held]) if total >= 0 else "none"
        if state["sha256"] != want_sha:
            failures.append("%s: sha %s, want %s" % (name, state["sha256"], want_sha))
        if event != "DL_COMPLETE" and "Download complete." in seg_lines:
            failures.append("%s: logged Download complete." % name)
    assert not failures, "\n".join(failures)
    # Every attempt was a first attempt: no Range line anywhere.
    assert all(is_first_request(r, server.host, transport) for r in server.requests), server.requests


def test_endless_header_ends_the_attempt_at_its_limit_with_a_short_log(prefix64, server):
    """A server that sends header lines without end (up to 20 MB here) is
    refused once 64 KiB of header came: quickly, and with the log holding no
    more than that header."""
    server.queue(Reply(endless_header=True))
    run = run_driver(prefix64, server.host, ["wait:30", "stop", "state"])
    event = only_event(run)
    print(event, "log of %d bytes" % len(run.text))
    assert (event["event"], event["value"], event["received"], event["total"]) == ("DL_FAILED", -3, 0, -1), event
    assert lines_in_order(run.lines, ["HTTP response header longer than 65536 bytes!", "Invalid HTTP response header!"]
                          + CLOSE_LINES), run
    assert len(run.text) < 80_000, len(run.text)
    assert event["ms"] < 10_000, event


def test_header_split_at_every_offset(prefix64, server):
    """A real reply cut into two sends at every offset of its header (and a few
    into the body), including between CR and LF: each parses as the whole."""
    header, _ = build_reply(Reply(headers=[("Content-Type", "application/zip"), ("Connection", "keep-alive")]),
                            PAYLOAD, first_request(server.host))
    offsets = list(range(1, len(header) + 4))
    replies = [Reply(headers=[("Content-Type", "application/zip"), ("Connection", "keep-alive")],
                     split=[offset], split_delay=0.02) for offset in offsets]
    run = run_first_replies(prefix64, server, replies)
    bad = [(offset, e["event"], e["received"], s["sha256"][:8])
           for offset, e, s in zip(offsets, run.events, run.states)
           if (e["event"], e["received"], e["total"], s["sha256"]) != ("DL_COMPLETE", 5000, 5000, sha256(PAYLOAD))]
    assert not bad, bad
    # The cut at the header's last byte delivers a chunk that only ends the
    # header: it is stored as an empty chunk ("0/5000") with its own progress event.
    assert run.text.count("\n0/5000\n") >= 1, run


def test_stop_within_one_chunk_then_resume_byte_identical(prefix64, http_server):
    payload = os.urandom(300000)
    # Small pieces, so that one receive holds one piece: what the stop
    # lets through after the driver saw 20000 bytes is then one chunk.
    server = http_server(payload, Reply(trickle=(256, 0.01)))
    run = run_driver(prefix64, server.host, ["running", "start", "stopat:20000", "running", "wait", "state",
                                             "resume", "running", "wait", "state", "cleanup:0"])
    print(run)
    # A second dlStart while the first download runs is refused.
    assert run.step_results("START") == [1, 0], run
    assert "Multiple simultaneous downloads not implemented!" in run.lines, run
    stopped, done = run.events
    stop_at = int([f for k, f in run.steps if k == "REACHED"][0]["received"])
    assert stopped["event"] == "DL_STOPPED" and stopped["value"] == 0, stopped
    # At most one more receive (of up to 64 KiB) after the stop was asked for.
    assert 20000 <= stop_at <= stopped["received"] <= stop_at + 65536, (stop_at, stopped)
    assert stopped["received"] < len(payload), stopped
    assert [l for l in run.lines if l.startswith("DRIVER RUNNING")] == [
        "DRIVER RUNNING 1", "DRIVER RUNNING 0", "DRIVER RUNNING 1"], run
    assert run.states[0]["sha256"] == sha256(payload[:stopped["received"]]), run.states
    assert server.requests[1] == ranged_request(server.host, stopped["received"], len(payload)), server.requests
    assert done["event"] == "DL_COMPLETE" and run.states[1]["sha256"] == sha256(payload), run


def test_stop_when_the_last_byte_arrives_then_resume_completes_without_request(prefix64, server):
    # The stop is asked for half a second into a two-second stall, so the
    # worker is inside its receive; the last 1000 bytes then arrive and the
    # attempt ends stopped with every byte held. (Stopping the moment 4000
    # bytes are seen may come before the worker's next receive, and then it
    # rightly stops at 4000.)
    server.queue(Reply(stall_after=4000, stall_seconds=2.0, stall_then="continue"))
    run = run_driver(prefix64, server.host, ["reach:4000", "sleep:500", "stop", "wait", "state", "resume", "wait",
                                             "state"])
    print(run)
    stopped, done = run.events
    assert (stopped["event"], stopped["received"], stopped["total"]) == ("DL_STOPPED", 5000, 5000), stopped
    assert (done["event"], done["received"]) == ("DL_COMPLETE", 5000), done
    assert lines_in_order(run.lines, ["DRIVER RESUMING", "All 5000 bytes already held.", "Download complete."]), run
    assert len(server.requests) == 1, server.requests
    assert run.states[1]["sha256"] == sha256(PAYLOAD), run.states


def test_stall_times_out_after_five_seconds_then_resume(prefix64, server):
    server.queue(Reply(stall_after=3000, stall_seconds=8.0))
    run = run_driver(prefix64, server.host, ["wait:30", "stop", "resume", "wait", "state"])
    print(run)
    stalled, done = run.events
    assert (stalled["event"], stalled["received"]) == ("DL_DISCONNECTED", 3000), stalled
    assert 4500 <= stalled["ms"] <= 8000, stalled
    assert lines_in_order(run.lines, ["3000/5000", "Recv failed!"] + CLOSE_LINES), run
    assert server.requests[1] == ranged_request(server.host, 3000, 5000), server.requests
    assert done["event"] == "DL_COMPLETE" and run.states[0]["sha256"] == sha256(PAYLOAD), run


# Replies to a ranged request after the first 1000 of 5000 bytes arrived:
# (name, reply, event, value, held afterwards, log lines).
RANGED_REPLY_CASES = [
    ("200 with the whole archive", Reply(honour_range=False), "DL_COMPLETE", 0, 5000,
     ["Response code: 200", "Server sent the whole archive; storing it from the start."]),
    ("203 with the whole archive and more", Reply(status=203, honour_range=False, extra_body=b"Z" * 4000),
     "DL_COMPLETE", 0, 5000, ["Server sent the whole archive; storing it from the start."]),
    ("200 of another length", Reply(honour_range=False, body=PAYLOAD[:4000]), "DL_FAILED", -3, 1000,
     ["Whole archive of 4000 bytes does not match the length 5000 held!", "Invalid HTTP response header!"]),
    ("206 from the wrong start", Reply(status=206, body=PAYLOAD, content_range="bytes 0-4999/5000"),
     "DL_FAILED", -3, 1000,
     ["Content-Range bytes 0-4999/5000 does not continue at 1000 of 5000!", "Invalid HTTP response header!"]),
    ("206 of another total", Reply(status=206, body=PAYLOAD[1000:], content_range="bytes 1000-4999/6000"),
     "DL_FAILED", -3, 1000, ["Content-Range bytes 1000-4999/6000 does not continue at 1000 of 5000!"]),
    ("206 without Content-Range", Reply(status=206, body=PAYLOAD[1000:], content_range=None),
     "DL_FAILED", -3, 1000, ["No usable Content-Range in partial reply!", "Invalid HTTP response header!"]),
    ("206 with a malformed Content-Range", Reply(status=206, body=PAYLOAD[1000:], content_range="bytes 1000-4999/*"),
     "DL_FAILED", -3, 1000, ["No usable Content-Range in partial reply!"]),
    ("206 with more body than asked", Reply(extra_body=b"Q" * 3000), "DL_COMPLETE", 0, 5000, ["5000/5000"]),
]


def is_ranged_request(request, host, received, total, transport):
    """The request for the rest of the archive: bytes=received-total from the
    socket exchange, the open-ended bytes=received- from WinHTTP."""
    if transport == "socket":
        return request == ranged_request(host, received, total)
    return (request.startswith(("GET %s HTTP/1.1\r\n" % REQUEST_PATH).encode())
            and ("\r\nRange: bytes=%d-\r\n" % received).encode() in request)


@pytest.mark.parametrize("transport", ["socket", "winhttp"])
@pytest.mark.parametrize("name,reply,event,value,held,lines", RANGED_REPLY_CASES, ids=[c[0] for c in RANGED_REPLY_CASES])
def test_reply_to_ranged_request(prefix64, server, name, reply, event, value, held, lines, transport):
    server.queue(Reply(close_after=1000), reply)
    run = run_driver(prefix64, server_setting(server, transport),
                     ["wait", "stop", "resume", "wait", "state", "stop", "resume", "wait", "state"])
    print(run)
    assert is_ranged_request(server.requests[1], server.host, 1000, 5000, transport), server.requests
    second = run.events[1]
    assert (second["event"], second["value"], second["received"], second["total"]) == (event, value, held, 5000), second
    assert run.states[0]["sha256"] == sha256(PAYLOAD[:held]), run.states
    second_segment = run.text.split("DRIVER RESUMING")[1].split("\n")
    assert lines_in_order(second_segment, lines), run
    # Whatever happened, a further retry (the server now honest) ends with the archive.
    third = run.events[2]
    assert third["event"] == "DL_COMPLETE" and run.states[1]["sha256"] == sha256(PAYLOAD), run


def test_unresolvable_host(prefix64):
    run = run_driver(prefix64, "no-such-host.invalid", ["wait", "stop", "cleanup:0"])
    print(run)
    event = only_event(run)
    assert (event["event"], event["value"]) == ("DL_FAILED", -2), event
    assert lines_in_order(run.lines, SOCKET_LINES + ["Resolving no-such-host.invalid...", "Failed to resolve DNS...",
                                                     "Disposing Winsock... ", "Disposed."]), run
    assert not any(l.startswith("Connecting to") for l in run.lines), run
    assert "Downloader cleaned up successfully." in run.lines, run


def test_refused_connection(prefix64):
    reserved, address = free_loopback_address()
    try:
        run = run_driver(prefix64, address, ["wait", "stop", "cleanup:0"])
    finally:
        reserved.close()
    print(run)
    event = only_event(run)
    assert (event["event"], event["value"]) == ("DL_FAILED", -2), event
    assert lines_in_order(run.lines, ["Connecting to %s : 80" % address,
                                      "Connection to name %s at %s : 80 failed..." % (address, address),
                                      "Disposing Winsock... ", "Disposed."]), run
    assert "Socket connected." not in run.lines and "Socket closed." not in run.lines, run


def test_start_refused_while_data_held_and_cleanup_discards(prefix64, server):
    run = run_driver(prefix64, server.host, ["wait", "cleanup:0", "start", "state", "cleanup:1", "state", "start",
                                             "wait", "state"])
    print(run)
    assert run.step_results("START") == [1, 0, 1], run
    assert "Multiple simultaneous downloads not implemented!" in run.lines, run
    kept, discarded, again = run.states
    assert kept["data"] == 1 and kept["sha256"] == sha256(PAYLOAD), kept
    assert "unlocked_received=0" in run.text and "unlocked_total=-1" in run.text, run
    assert discarded["data"] == 0 and discarded["sha256"] == "none", discarded
    # After the discard a new download starts from nothing: no Range line.
    assert server.requests == [first_request(server.host)] * 2, server.requests
    assert again["sha256"] == sha256(PAYLOAD), again


def test_pause_and_resume_against_nginx(prefix64, tmp_path):
    import nginx_support
    if not nginx_support.available():
        pytest.skip("nginx is not installed (scripts/deps.sh installs it)")
    payload = os.urandom(1500000)
    www = tmp_path / "www"
    www.mkdir()
    (www / "jre.zip").write_bytes(payload)
    # 300 KB/s, so that the pause falls well inside the first attempt.
    with nginx_support.Nginx(www, limit_rate="300k") as nginx:
        run = run_driver(prefix64, nginx.host, ["stopat:200000", "wait", "state", "resume", "wait", "state",
                                               "cleanup:0"], path="/jre.zip?appName=Quill&arch=win64&appHash=1")
        print(run)
        log = nginx.access_log()
    print(log)
    stopped, done = run.events
    assert stopped["event"] == "DL_STOPPED" and 200000 <= stopped["received"] < len(payload), stopped
    assert run.states[0]["sha256"] == sha256(payload[:stopped["received"]]), run.states
    assert "Range: bytes=%d-%d" % (stopped["received"], len(payload)) in run.text, run
    assert "Response code: 206" in run.lines, run
    assert "Content-Range: bytes %d-%d/%d" % (stopped["received"], len(payload) - 1, len(payload)) in run.lines, run
    assert (done["event"], done["received"], done["total"]) == ("DL_COMPLETE", len(payload), len(payload)), done
    assert run.states[1]["sha256"] == sha256(payload), run.states
    assert log.count("GET /jre.zip") == 2 and '" 206 ' in log, log


# --- the WinHTTP transport on its own --------------------------------------------------

def redirect(location="/next", status=302):
    return Reply(status=status, headers=[("Location", location)], length=" 0", body=b"")


# The archive is fetched with GET whichever the status, with the same limit.
@pytest.mark.parametrize("status", REDIRECT_STATUSES)
@pytest.mark.parametrize("hops,event", [(10, "DL_COMPLETE"), (11, "DL_FAILED")])
def test_winhttp_follows_ten_redirects_but_not_eleven(prefix64, server, hops, event, status):
    server.queue(*[redirect("/hop%d?x=%d" % (i, i), status) for i in range(1, hops + 1)])
    run = run_driver(prefix64, "http://" + server.host, ["wait", "stop", "state"])
    print(run)
    got = only_event(run)
    assert (got["event"], got["value"]) == (event, 0 if event == "DL_COMPLETE" else status), got
    redirected = [l for l in run.lines if l.startswith("Redirected (")]
    assert redirected == ["Redirected (%d) to http://%s/hop%d?x=%d" % (status, server.host, i, i)
                          for i in range(1, min(hops, 10) + 1)], redirected
    # Each hop asks with GET, whatever the status.
    assert all(r.startswith(b"GET ") for r in server.requests), server.requests
    paths = [r.split(b" ")[1].decode() for r in server.requests]
    assert paths == [REQUEST_PATH] + ["/hop%d?x=%d" % (i, i) for i in range(1, min(hops, 10) + 1)], paths
    if event == "DL_COMPLETE":
        assert run.states[0]["sha256"] == sha256(PAYLOAD), run.states
    else:
        assert "More than 10 redirects; the one to /hop11?x=11 refused!" in run.lines, run
        assert run.states[0]["data"] == 0, run.states


REDIRECT_REFUSALS = [
    ("ftp", redirect("ftp://%(host)s/jre.zip"), 302, "Redirect to ftp://%(host)s/jre.zip refused: not a usable http or https address!"),
    ("user name", redirect("http://user@%(host)s/jre.zip"), 302, "Redirect to http://user@%(host)s/jre.zip refused: not a usable http or https address!"),
    ("no location", Reply(status=302, length=" 0", body=b""), 302, "Error code 302!"),
    ("301 without location", Reply(status=301, length=" 0", body=b""), 301, "Error code 301!"),
]


@pytest.mark.parametrize("name,reply,value,line", REDIRECT_REFUSALS, ids=[r[0] for r in REDIRECT_REFUSALS])
def test_winhttp_refuses_an_unusable_redirect(prefix64, server, name, reply, value, line):
    reply.headers = [(n, v % {"host": server.host}) for n, v in reply.headers]
    server.queue(reply)
    run = run_driver(prefix64, "http://" + server.host, ["wait", "stop", "state"])
    print(run)
    got = only_event(run)
    assert (got["event"], got["value"]) == ("DL_FAILED", value), got
    assert line % {"host": server.host} in run.lines, run
    assert len(server.requests) == 1, server.requests


def test_winhttp_stall_times_out_after_five_seconds_then_resume(prefix64, server):
    server.queue(Reply(stall_after=3000, stall_seconds=8.0))
    run = run_driver(prefix64, "http://" + server.host, ["wait:30", "stop", "resume", "wait", "state"])
    print(run)
    stalled, done = run.events
    assert (stalled["event"], stalled["received"]) == ("DL_DISCONNECTED", 3000), stalled
    assert 4500 <= stalled["ms"] <= 8000, stalled
    # Windows reports ERROR_WINHTTP_TIMEOUT (12002, 0x2ee2); Wine 8 passes on
    # the socket's WSAETIMEDOUT (10060, 0x274c).
    timed_out = [l for l in run.lines if l.startswith("WinHttpQueryDataAvailable failed")]
    assert timed_out in (["WinHttpQueryDataAvailable failed (0x2ee2)!"], ["WinHttpQueryDataAvailable failed (0x274c)!"]), \
        timed_out
    assert lines_in_order(run.lines, ["3000/5000", timed_out[0], "WinHTTP session closed."]), run
    assert is_ranged_request(server.requests[1], server.host, 3000, 5000, "winhttp"), server.requests
    assert done["event"] == "DL_COMPLETE" and run.states[0]["sha256"] == sha256(PAYLOAD), run


def test_winhttp_stop_within_one_read_then_resume_byte_identical(prefix64, http_server):
    payload = os.urandom(600000)
    server = http_server(payload, Reply(trickle=(1024, 0.01)))
    run = run_driver(prefix64, "http://" + server.host, ["stopat:40000", "wait", "state", "resume", "wait",
                                                         "state", "cleanup:0"])
    print(run)
    stopped, done = run.events
    stop_at = int([f for k, f in run.steps if k == "REACHED"][0]["received"])
    assert stopped["event"] == "DL_STOPPED", stopped
    # At most one more read (of up to 64 KiB) after the stop was asked for.
    assert 40000 <= stop_at <= stopped["received"] <= stop_at + 65536 < len(payload), (stop_at, stopped)
    assert run.states[0]["sha256"] == sha256(payload[:stopped["received"]]), run.states
    assert ("\r\nRange: bytes=%d-\r\n" % stopped["received"]).encode() in server.requests[1], server.requests
    assert done["event"] == "DL_COMPLETE" and run.states[1]["sha256"] == sha256(payload), run


WINHTTP_CONNECT_FAILURES = [
    ("unresolvable", "http://no-such-host.invalid", ["WinHttpSendRequest failed (0x2ee7)!"]),
    ("user name in the setting", "https://user:secret@localhost",
     ["Download server https://user:secret@localhost has a user name or password!"]),
    ("path in the setting", "https://localhost/downloads",
     ["Download server https://localhost/downloads holds a path; the archive's path belongs in the path setting!"]),
    ("port out of range", "https://localhost:65536",
     ["Download server https://localhost:65536 has a port that is not a number from 1 to 65535!"]),
]


@pytest.mark.parametrize("name,host,lines", WINHTTP_CONNECT_FAILURES, ids=[c[0] for c in WINHTTP_CONNECT_FAILURES])
def test_winhttp_cannot_connect(prefix64, name, host, lines):
    run = run_driver(prefix64, host, ["wait", "stop", "state", "cleanup:0"])
    print(run)
    got = only_event(run)
    assert (got["event"], got["value"], got["total"]) == ("DL_FAILED", -2, -1), got
    assert lines_in_order(run.lines, lines), run
    assert "Downloader cleaned up successfully." in run.lines, run


def test_winhttp_refused_connection(prefix64):
    reserved, address = free_loopback_address()
    try:
        run = run_driver(prefix64, "http://" + address, ["wait", "stop", "cleanup:0"])
    finally:
        reserved.close()
    print(run)
    got = only_event(run)
    assert (got["event"], got["value"]) == ("DL_FAILED", -2), got
    # ERROR_WINHTTP_CANNOT_CONNECT, 12029.
    assert "WinHttpSendRequest failed (0x2efd)!" in run.lines, run
