"""Running the download driver (tests/fixtures/dldriver) and reading its output."""
import hashlib
import re

import harness

DLDRIVER = harness.FIXTURES / "dldriver.exe"
REQUEST_PATH = "/jre.zip?appName=Quill%20Test&arch=win64&appHash=3735928559"
# Every status that redirects a download; each is followed alike.
REDIRECT_STATUSES = [301, 302, 303, 307, 308]


def sha256(data):
    return hashlib.sha256(data).hexdigest()


def first_request(host, path=REQUEST_PATH):
    return ("GET %s HTTP/1.1\r\nHost: %s\r\nAccept-Encoding: identity\r\nContent-Length: 0\r\n\r\n"
            % (path, host)).encode()


def ranged_request(host, received, total, path=REQUEST_PATH):
    return ("GET %s HTTP/1.1\r\nHost: %s\r\nAccept-Encoding: identity\r\nRange: bytes=%d-%d\r\n"
            "Content-Length: 0\r\n\r\n" % (path, host, received, total)).encode()


class DriverRun:
    """The driver's output: all lines, and the DRIVER lines parsed."""

    def __init__(self, result):
        self.result = result
        text = result.stdout.decode("cp1252", "replace").replace("\r\n", "\n")
        self.text = text
        self.lines = text.split("\n")
        self.events = []   # dicts of each DRIVER EVENT line
        self.states = []   # dicts of each DRIVER STATE line
        self.steps = []    # (word, fields) of every DRIVER line, in order
        for line in self.lines:
            if not line.startswith("DRIVER "):
                continue
            words = line.split()
            fields = dict(re.findall(r"(\w+)=(\S+)", line))
            if words[1] == "EVENT":
                fields["event"] = words[2]
                for key in ("value", "received", "total", "progress"):
                    fields[key] = int(fields[key])
                fields["ms"] = float(fields["ms"])
                self.events.append(fields)
            elif words[1] == "STATE":
                for key in ("received", "total", "data"):
                    fields[key] = int(fields[key])
                self.states.append(fields)
            self.steps.append((words[1], fields))

    def step_results(self, word):
        """The result= values of the DRIVER lines of one kind (START, STOP, ...)."""
        return [int(fields["result"]) for kind, fields in self.steps if kind == word and "result" in fields]

    def segments(self):
        """The output cut at every "DRIVER STARTING" line: one piece per download."""
        pieces = re.split(r"(?m)^(?=DRIVER STARTING$)", self.text)
        return [p for p in pieces if p.startswith("DRIVER STARTING")]

    def __repr__(self):
        return "DriverRun(rc=%r, output tail:\n%s)" % (self.result.returncode, self.text[-4000:])


def run_driver(prefix, host, steps, path=REQUEST_PATH, timeout=120, log=None):
    args = [DLDRIVER, host, path]
    if log:
        args += ["--log", log]
    return DriverRun(prefix.run(args + list(steps), timeout=timeout))


def lines_in_order(lines, expected):
    """True when every expected line occurs in lines, in that order."""
    at = 0
    for want in expected:
        try:
            at = lines.index(want, at) + 1
        except ValueError:
            return False
    return True
