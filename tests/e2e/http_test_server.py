"""A small HTTP/1.1 test server for the downloader, on raw sockets so that every
byte it sends is under the test's control.

    server = HttpTestServer(payload).start()     # binds 127.a.b.c:80
    server.queue(Reply(close_after=1000), Reply())
    ... run the client against server.host ...
    server.requests                               # exact bytes of each request
    server.stop()

Tests take it from the http_server fixture (conftest.py), which stops every
server it started when the test ends, however it ends.

Each accepted connection reads one request (up to the empty line), records its
bytes, and answers with the next queued Reply, or with server.default when the
queue is empty. A Reply describes the answer: status line, which header fields,
how the bytes are cut into sends, where the body stops, stalls or trickles."""
import errno
import random
import re
import socket
import threading
import time


class Reply:
    """How the server answers one request.

    status        the status code; None: 206 for a satisfiable Range when
                  honour_range, else 200
    reason        the reason phrase (default from the code)
    version       the status line's protocol text, e.g. "HTTP/1.0"
    status_line   the whole status line (without CR LF), replacing the above
    honour_range  answer a Range request with that part; False sends the whole payload
    length        "auto": the body's length; None: no length field; a str is
                  the text after the colon exactly as sent (e.g. "", " 5 ", "5")
    length_name   the length field's name (e.g. "content-length")
    content_range "auto": "bytes a-b/total" on a 206; None: none; a str: that value
    headers       further (name, value) fields, in order
    long_line     add a field line "X-Filler: aaa..." of exactly this many bytes
    line_end      the header's line end, b"\\r\\n" or b"\\n"
    raw_header    the header bytes exactly as sent (replaces all of the above)
    body          the body bytes (default: the payload, or its requested part)
    extra_body    bytes sent after the body, beyond the declared length
    close_after   close the connection after this many body bytes
    stall_after   after this many body bytes send nothing for stall_seconds,
                  then close (stall_then="close") or go on ("continue")
    trickle       (bytes, seconds): the body in pieces of that size with pauses
    split         offsets into the whole reply (header and body) at which the
                  sending is cut, with split_delay seconds between the pieces
    """

    def __init__(self, status=None, reason=None, version="HTTP/1.1", status_line=None, honour_range=True,
                 length="auto", length_name="Content-Length", content_range="auto", headers=(),
                 long_line=None, line_end=b"\r\n", raw_header=None, body=None, extra_body=b"",
                 close_after=None, stall_after=None, stall_seconds=8.0, stall_then="close",
                 trickle=None, split=(), split_delay=0.03):
        self.__dict__.update(locals())
        del self.__dict__["self"]


REASONS = {200: "OK", 201: "Created", 203: "Non-Authoritative Information", 206: "Partial Content",
           299: "Two Ninety-Nine", 404: "Not Found", 416: "Range Not Satisfiable", 500: "Internal Server Error"}


def parse_range(request, size):
    """(first, last) of a "Range: bytes=a-b" request field, last clamped to the
    payload's end; None when there is none; "unsatisfiable" when a >= size."""
    match = re.search(rb"\r\nRange: bytes=(\d+)-(\d*)\r\n", request, re.I)
    if not match:
        return None
    first = int(match.group(1))
    last = int(match.group(2)) if match.group(2) else size - 1
    if first >= size or last < first:
        return "unsatisfiable"
    return first, min(last, size - 1)


def build_reply(reply, payload, request):
    """(header bytes, body bytes) for one request."""
    asked = parse_range(request, len(payload))
    status = reply.status
    body = reply.body
    first, last = 0, len(payload) - 1
    if status is None:
        if asked is not None and reply.honour_range:
            status = 416 if asked == "unsatisfiable" else 206
        else:
            status = 200
    if body is None:
        if status == 206 and asked not in (None, "unsatisfiable"):
            first, last = asked
            body = payload[first:last + 1]
        elif status == 416:
            body = b""
        else:
            body = payload
    if reply.raw_header is not None:
        return reply.raw_header, body + reply.extra_body
    status_line = reply.status_line
    if status_line is None:
        status_line = "%s %d %s" % (reply.version, status, reply.reason or REASONS.get(status, "Status"))
    # Each field as (name, the text after the colon exactly as sent).
    fields = [("Server", " quill-test")]
    if reply.length == "auto":
        fields.append((reply.length_name, " %d" % len(body)))
    elif reply.length is not None:
        fields.append((reply.length_name, reply.length))
    if reply.content_range == "auto":
        if status == 206:
            fields.append(("Content-Range", " bytes %d-%d/%d" % (first, first + len(body) - 1, len(payload))))
        elif status == 416:
            fields.append(("Content-Range", " bytes */%d" % len(payload)))
    elif reply.content_range is not None:
        fields.append(("Content-Range", " " + reply.content_range))
    fields.extend((name, " " + value) for name, value in reply.headers)
    end = reply.line_end
    lines = [status_line.encode("latin-1")] + [("%s:%s" % field).encode("latin-1") for field in fields]
    if reply.long_line is not None:
        lines.append(b"X-Filler: " + b"a" * (reply.long_line - len(b"X-Filler: ")))
    header = b"".join(line + end for line in lines) + end
    return header, body + reply.extra_body


class HttpTestServer:
    """The test server; see the module's text."""

    def __init__(self, payload=b"", default=None, host=None):
        self.payload = payload
        self.default = default or Reply()
        self.replies = []
        self.requests = []
        self.host = host
        self.port = 80
        self._listener = None
        self._stopping = threading.Event()
        self._lock = threading.Lock()
        self._connections = []
        self._threads = []

    # --- life cycle ---------------------------------------------------------
    def start(self):
        self._listener = bind_loopback(self.port, self.host)
        self.host = self._listener.getsockname()[0]
        self._listener.listen(16)
        thread = threading.Thread(target=self._accept_loop, daemon=True)
        thread.start()
        self._threads.append(thread)
        return self

    def stop(self):
        self._stopping.set()
        try:
            self._listener.close()
        except OSError:
            pass
        with self._lock:
            for conn in self._connections:
                try:
                    conn.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass
                conn.close()
        for thread in self._threads:
            thread.join(timeout=5)

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()

    # --- what the test sets and reads -------------------------------------------
    def queue(self, *replies):
        """Replies for the next requests, in order; then self.default."""
        with self._lock:
            self.replies.extend(replies)

    def wait_requests(self, count, timeout=10.0):
        deadline = time.time() + timeout
        while len(self.requests) < count and time.time() < deadline:
            time.sleep(0.02)
        return list(self.requests)

    # --- serving -------------------------------------------------------------------
    def _accept_loop(self):
        # accept() with a short time-out, so that stop() ends this loop.
        self._listener.settimeout(0.1)
        while not self._stopping.is_set():
            try:
                conn, _ = self._listener.accept()
            except socket.timeout:
                continue
            except OSError:
                return
            conn.settimeout(None)
            conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            with self._lock:
                self._connections.append(conn)
            thread = threading.Thread(target=self._serve, args=(conn,), daemon=True)
            thread.start()
            self._threads.append(thread)

    def _wait(self, seconds):
        """Sleeps; True when the server is being stopped meanwhile."""
        return self._stopping.wait(seconds)

    def _serve(self, conn):
        try:
            request = self._read_request(conn)
            if request is None:
                return
            with self._lock:
                self.requests.append(request)
                reply = self.replies.pop(0) if self.replies else self.default
            header, body = build_reply(reply, self.payload, request)
            if self._send_reply(conn, reply, header, body):
                self._drain_until_closed(conn)
        except OSError:
            pass
        finally:
            with self._lock:
                if conn in self._connections:
                    self._connections.remove(conn)
            conn.close()

    def _read_request(self, conn):
        conn.settimeout(10)
        data = b""
        while b"\r\n\r\n" not in data:
            chunk = conn.recv(65536)
            if not chunk:
                return data or None
            data += chunk
        return data

    def _drain_until_closed(self, conn):
        """Keeps the connection open (HTTP/1.1 keep-alive) until the client closes."""
        conn.settimeout(0.2)
        deadline = time.time() + 30
        while not self._stopping.is_set() and time.time() < deadline:
            try:
                if not conn.recv(65536):
                    return
            except socket.timeout:
                continue

    def _send_reply(self, conn, reply, header, body):
        """Sends as the reply says; False when the connection is to be closed now."""
        whole = header + body
        body_start = len(header)
        # Where the sending stops for good, and the pieces to send up to there.
        end = len(whole)
        if reply.close_after is not None:
            end = min(end, body_start + reply.close_after)
        stall_at = body_start + reply.stall_after if reply.stall_after is not None else None
        cuts = set(offset for offset in reply.split if 0 < offset < end)
        if stall_at is not None and 0 < stall_at < end:
            cuts.add(stall_at)
        if reply.trickle:
            step = reply.trickle[0]
            cuts.update(range(body_start + step, end, step))
        at = 0
        for cut in sorted(cuts) + [end]:
            conn.sendall(whole[at:cut])
            at = cut
            if at >= end:
                break
            if stall_at is not None and at == stall_at:
                if self._wait(reply.stall_seconds) or reply.stall_then == "close":
                    return False
            elif reply.trickle and at >= body_start:
                if self._wait(reply.trickle[1]):
                    return False
            elif self._wait(reply.split_delay):
                return False
        return end == len(whole) and reply.close_after is None


def bind_loopback(port=80, host=None, attempts=200):
    """A listening-ready socket on a random free 127.a.b.c address (or host)."""
    for _ in range(attempts):
        address = host or "127.%d.%d.%d" % (random.randint(1, 254), random.randint(0, 255), random.randint(1, 254))
        sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        try:
            sock.bind((address, port))
            return sock
        except OSError as error:
            sock.close()
            if error.errno != errno.EADDRINUSE or host:
                raise
    raise RuntimeError("no free loopback address found")


def free_loopback_address(port=80):
    """A random loopback address with nothing listening on port (for refused
    connections). Binding it without listening reserves it while in use."""
    sock = bind_loopback(port)
    return sock, sock.getsockname()[0]
