"""Running runtime discovery through the test driver (tests/fixtures/jredriver):
its log, the list it ended with, and a clean place for stand-in runtimes."""
import re
import shutil
import time

import pytest

import harness

DRIVER = harness.FIXTURES / "jredriver.exe"

# Variables the discovery sources read; a test names the ones it wants set.
DISCOVERY_VARIABLES = ("JAVA_HOME", "JRE_PATH", "JDK_PATH", "QUILL_PATH", "WINEPATH")


class Discovery:
    def __init__(self, result, seconds):
        self.result = result
        self.seconds = seconds
        text = result.stdout.decode("cp1252", "replace").replace("\r\n", "\n")
        self.text = text
        # Discovery's own lines; the driver's start with "DRIVER ".
        self.log = [line for line in text.split("\n") if not line.startswith("DRIVER ")]
        # (major, minor, micro, update, javawDir); the version text as found
        # goes to self.versions.
        matches = list(re.finditer(r"^DRIVER entry \d+ (-?\d+) (-?\d+) (-?\d+) (-?\d+) <(.*?)> (.*)$", text, re.M))
        self.entries = [(int(m.group(1)), int(m.group(2)), int(m.group(3)), int(m.group(4)), m.group(6))
                        for m in matches]
        self.versions = [m.group(5) for m in matches]
        # (bits, bundled) of each entry: 64, 32 or 0 for unknown; 1 for the bundled runtime.
        self.bits = [(int(m.group(1)), int(m.group(2)))
                     for m in re.finditer(r"^DRIVER bits \d+ (\d+) bundled=(\d)$", text, re.M)]
        self.probes = [(m.group(1), int(m.group(2)))
                       for m in re.finditer(r"^DRIVER probe (.*) returned (\d+)$", text, re.M)]
        count = re.search(r"^DRIVER count=(\d+) capacity=(\d+)$", text, re.M)
        self.count = int(count.group(1)) if count else None

    def __repr__(self):
        return "Discovery(rc=%r, %.2f s, output:\n%s)" % (self.result.returncode, self.seconds, self.text)

    def summary(self):
        """The summary lines after "Summary:" (none after "No runtime found.")."""
        if "Summary:" not in self.log:
            assert "No runtime found." in self.log, self.log[-8:]
            return []
        lines = self.log[self.log.index("Summary:") + 1:]
        return [line for line in lines if line]

    def has_lines(self, expected):
        """True when the expected lines appear one after the other in the log;
        an expected compiled pattern must match its whole line."""
        def same(line, want):
            return want.fullmatch(line) is not None if isinstance(want, re.Pattern) else line == want
        n = len(expected)
        return any(all(same(line, want) for line, want in zip(self.log[i:i + n], expected))
                   for i in range(len(self.log) - n + 1))


def run_driver(prefix, args, env=None, timeout=60):
    """Runs the driver with no discovery variable set except those in env."""
    full_env = {name: None for name in DISCOVERY_VARIABLES}
    full_env.update(env or {})
    started = time.time()
    result = prefix.run([DRIVER] + list(args), env=full_env, timeout=timeout)
    found = Discovery(result, time.time() - started)
    assert result.returncode == 0, found
    return found


def search(prefix, sets=(), env=None, bundled=None):
    """jreSearch, with the driver's --set NAME=VALUE for exact values and
    bundled as the bundled runtime's bin folder."""
    args = []
    for pair in sets:
        args += ["--set", pair]
    return run_driver(prefix, args + ["search"] + ([bundled] if bundled else []), env=env)


def probe(prefix, *folders):
    return run_driver(prefix, ["probe"] + list(folders))


def fresh_root(prefix, name):
    """An empty folder C:\\disc\\<name> (its C: path)."""
    folder = prefix.drive_c / "disc" / name
    if folder.exists():
        shutil.rmtree(folder)
    folder.mkdir(parents=True)
    return "C:\\disc\\" + name


def clean_registry(prefix):
    """Deletes the runtime keys discovery reads, in both views under both roots.
    (Wine's "reg import" ignores [-KEY] lines, so the driver does it.)"""
    result = prefix.run([DRIVER, "--clean-registry"], timeout=60)
    assert result.returncode == 0, result


@pytest.fixture
def disc64(wine64):
    """The 64-bit prefix with no runtime key before and after the test."""
    clean_registry(wine64)
    yield wine64
    clean_registry(wine64)


@pytest.fixture
def disc32(wine32):
    """The 32-bit prefix with no runtime key before and after the test."""
    clean_registry(wine32)
    yield wine32
    clean_registry(wine32)
