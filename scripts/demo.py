#!/usr/bin/env python3
"""Runs the demo: the example application, packed with the example settings,
started under Wine in a private prefix and display. Prints where the logs and
screenshots are."""
import shutil
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests" / "e2e"))
import harness  # noqa: E402

DEMO = harness.BUILD / "demo"
DOWNLOAD_HOST = "127.0.0.77"


def build_example_jar():
    classes = DEMO / "classes"
    shutil.rmtree(classes, ignore_errors=True)
    classes.mkdir(parents=True)
    sources = sorted(str(p) for p in (ROOT / "examples" / "hello" / "src").rglob("*.java"))
    subprocess.run(["javac", "--release", "8", "-d", str(classes)] + sources, check=True,
                   stderr=subprocess.DEVNULL)
    jar = DEMO / "hello.jar"
    subprocess.run(["jar", "cfe", str(jar), "hello.Hello", "-C", str(classes), "."], check=True)
    return jar


def main():
    DEMO.mkdir(parents=True, exist_ok=True)
    jar = build_example_jar()
    display = harness.Display().start()
    prefix = harness.WinePrefix(DEMO / "prefix")
    prefix.display = display.name
    try:
        prefix.ensure()
        prefix.clean_runtime_state()
        app = prefix.drive_c / "Numo"
        shutil.rmtree(app, ignore_errors=True)
        app.mkdir(parents=True)
        exe = harness.pack(app / "Numo.exe", jar=jar, example_host=DOWNLOAD_HOST)
        result = prefix.run([exe], cwd=app, stdout_path=DEMO / "stdout.txt")
        log = app / "quill_log.txt"
        print("The launcher C:\\Numo\\Numo.exe ended with exit status %d." % result.returncode)
        print("Its log: %s" % log)
        print()
        print(log.read_text(errors="replace"))
        return result.returncode
    finally:
        prefix.close()
        display.stop()


if __name__ == "__main__":
    sys.exit(main())
