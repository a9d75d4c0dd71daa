"""The real Windows Java runtime in the end-to-end tests: the runtime that
scripts/real-java.sh fetched (pinned by version and SHA-256, cached below the
build folder), put into a prefix as its installers would, the real
application of tests/fixtures/realapp compiled here with javac --release 8,
and the program's own output read back from the launcher's log.

Wine difference: under Wine the JVM itself prints "OpenJDK 64-Bit Server VM
warning: Attempt to get process group affinity failed: Call not implemented"
(and, started outside a job object, "Attempt to query job object information
failed"), since Wine lacks the processor-group calls it asks. These are the
runtime's own lines, not the program's; program_output leaves them out."""
import os
import re
import shutil
import subprocess
import zipfile
from pathlib import Path

import pytest

import harness

FETCH = harness.ROOT / "scripts" / "real-java.sh"
APP_SOURCES = harness.ROOT / "tests" / "fixtures" / "realapp" / "src"
WINE_VM_WARNING = re.compile(rb"OpenJDK 64-Bit Server VM warning: Attempt to (get process group affinity|"
                             rb"query job object information) failed: [^\r\n]*\r?\n")


class RealJava:
    """The fetched runtime: its folder on the build machine and its version."""

    def __init__(self, home):
        self.home = Path(home)
        release = (self.home / "release").read_text()
        self.version = re.search(r'^JAVA_VERSION="([^"]+)"', release, re.M).group(1)
        self.release_text = release

    def install(self, prefix, home_windows, with_release=True):
        """Puts the runtime at home_windows (a C:\\ path) in the prefix and
        returns that folder's Unix path. The files are hard links to the
        cache (the runtime never writes into its own folder), so a copy costs
        no room; a missing release file is an unlinked name only."""
        target = prefix.unix_path(home_windows)
        if target.exists():
            shutil.rmtree(target)
        target.parent.mkdir(parents=True, exist_ok=True)
        try:
            subprocess.run(["cp", "-al", str(self.home), str(target)], check=True, stderr=subprocess.DEVNULL)
        except subprocess.CalledProcessError:
            shutil.copytree(self.home, target)
        if not with_release:
            (target / "release").unlink()
        return target

    def archive(self, top="jre"):
        """The runtime zipped as a download server holds it (<top>/bin/javaw.exe
        ...), made once and kept beside the cached runtime."""
        path = self.home.parent / ("%s-%s.zip" % (top, self.version))
        if not path.exists():
            partial = path.with_suffix(".part-%d" % os.getpid())
            with zipfile.ZipFile(partial, "w", zipfile.ZIP_DEFLATED, compresslevel=1) as archive:
                archive.writestr(zipfile.ZipInfo(top + "/"), b"")
                for file in sorted(self.home.rglob("*")):
                    name = top + "/" + file.relative_to(self.home).as_posix()
                    if file.is_dir():
                        archive.writestr(zipfile.ZipInfo(name + "/"), b"")
                    else:
                        archive.write(file, name)
            os.replace(partial, path)
        return path


def fetch_real_java():
    """The fetched runtime (fetching it now when the set-up has not)."""
    result = subprocess.run([str(FETCH)], capture_output=True, text=True, timeout=600,
                            env=dict(os.environ, QUILL_BUILD=str(harness.BUILD)))
    if result.returncode != 0:
        raise RuntimeError("scripts/real-java.sh failed:\n" + result.stderr)
    return RealJava(result.stdout.strip().splitlines()[-1])


def build_app_jar(folder):
    """tests/fixtures/realapp compiled for Java 8 and up, as realapp.jar in folder."""
    folder = Path(folder)
    classes = folder / "classes"
    shutil.rmtree(classes, ignore_errors=True)
    classes.mkdir(parents=True)
    sources = sorted(str(p) for p in APP_SOURCES.rglob("*.java"))
    subprocess.run(["javac", "--release", "8", "-nowarn", "-d", str(classes)] + sources, check=True,
                   stderr=subprocess.DEVNULL)
    jar = folder / "realapp.jar"
    subprocess.run(["jar", "cfe", str(jar), "realapp.Main", "-C", str(classes), "."], check=True)
    return jar


@pytest.fixture(scope="session")
def real_java():
    return fetch_real_java()


@pytest.fixture(scope="session")
def real_app_jar():
    return build_app_jar(harness.E2E_ROOT / ("realapp-%s" % harness.WORKER))


def template(mode, *options):
    """The argument template (string 3) that runs the real application in mode."""
    return " ".join(list(options) + ["-Drealapp.mode=" + mode, '-jar "%s"'])


def program_output(raw_log):
    """The bytes the Java program wrote, from a launcher log: everything after
    the command line (after "Launching!") up to "Java application has terminated", less the JVM's
    Wine warnings."""
    # The command line follows "Launching!" and an empty line.
    command = raw_log.index(b"Launching!\r\n\r\n") + len(b"Launching!\r\n\r\n")
    begin = raw_log.index(b"\r\n", command) + 2
    end = raw_log.index(b"Java application has terminated", begin)
    return WINE_VM_WARNING.sub(b"", raw_log[begin:end])
