"""Helpers for the tests of the build-tool recipes: real Maven with the
project's plugin in a local repository inside the build folder, Debian's
Gradle, and a release folder (the Linux packer with the launcher templates
beside it) as a user unpacks one."""
import fcntl
import os
import shutil
import subprocess
from pathlib import Path

import harness

PLUGIN_DIR = harness.ROOT / "maven" / "quill-maven-plugin"
MAVEN_SETTINGS = harness.ROOT / "maven" / "settings.xml"
MAVEN_REPO = harness.BUILD / "maven" / "repo"
PLUGIN_VERSION = "1.0.0"
PLUGIN_JAR = MAVEN_REPO / "dev" / "quill" / "quill-maven-plugin" / PLUGIN_VERSION / (
    "quill-maven-plugin-%s.jar" % PLUGIN_VERSION)
# What the plugin carries: when one is newer than the installed plugin, it is built again.
CARRIED = [harness.WIN_BUILD / "quill-template.exe", harness.WIN_BUILD / "quill-console-template.exe",
           harness.WIN_BUILD / "quill-pack.exe", harness.BUILD / "native" / "quill-pack-native"]


def mvn(args, cwd, offline=False, timeout=600):
    """Runs Maven in batch mode with the project's settings and local repository."""
    argv = ["mvn", "-B", "-ntp", "-s", str(MAVEN_SETTINGS), "-Dmaven.repo.local=%s" % MAVEN_REPO,
            "-Dquill.build=%s" % harness.BUILD] + (["-o"] if offline else []) + list(args)
    return subprocess.run(argv, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=timeout)


def _plugin_stale():
    if not PLUGIN_JAR.exists():
        return True
    built = PLUGIN_JAR.stat().st_mtime
    sources = [PLUGIN_DIR / "pom.xml"] + list((PLUGIN_DIR / "src" / "main").rglob("*")) + CARRIED
    return any(p.is_file() and p.stat().st_mtime > built for p in sources)


def installed_plugin():
    """The plugin's JAR in the local repository; built and installed first
    (without its own integration tests, which scripts/test.sh runs) when it is
    missing or older than its sources. One worker at a time builds it."""
    MAVEN_REPO.mkdir(parents=True, exist_ok=True)
    with open(MAVEN_REPO.parent / ".plugin.lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if _plugin_stale():
            result = mvn(["install", "-Dinvoker.skip"], cwd=PLUGIN_DIR)
            assert result.returncode == 0, result.stdout.decode("utf-8", "replace")[-6000:]
    return PLUGIN_JAR


def release_folder(folder):
    """A release as a user unpacks it: quill-pack (the Linux packer) and the
    launcher templates beside it."""
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    shutil.copy2(harness.BUILD / "native" / "quill-pack-native", folder / "quill-pack")
    for template in CARRIED[:2]:
        shutil.copy2(template, folder / template.name)
    return folder


def gradle(args, cwd, user_home, timeout=600):
    """Debian's Gradle, offline, without a daemon, with a Gradle home of the test's own."""
    argv = ["gradle", "--offline", "--no-daemon", "-g", str(user_home)] + list(args)
    return subprocess.run(argv, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=timeout,
                          env=dict(os.environ, GRADLE_USER_HOME=str(user_home)))


def copy_example(name, into):
    """examples/<name> beside a copy of examples/hello, whose sources it builds."""
    into = Path(into)
    shutil.copytree(harness.ROOT / "examples" / "hello", into / "hello")
    shutil.copytree(harness.ROOT / "examples" / name, into / name)
    return into / name
