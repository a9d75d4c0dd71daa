#!/usr/bin/env python3
"""The demo: the example application (examples/hello, built into a JAR here)
packed into a launcher with the example settings, pointed at a local test
download server, and run under Wine in a private prefix and display, in two
scenes:

  1. A machine with a Java runtime registered: the launcher finds it and runs
     the application, whose Swing window shows and whose output is relayed
     into the launcher's log.
  2. The same launcher on a machine without Java: the consent box, the folder
     browser and the installer's progress window are answered through the UI
     driver as a user would; the runtime is downloaded from the local server,
     unpacked below C:\\Program Files\\Bracken, and the application runs with it.

The runtime is the real one (Temurin 21 for Windows x64) that scripts/deps.sh
fetched through scripts/real-java.sh; when it could not be fetched, the
project's stand-in runtime takes its place (it runs no Java, so no window).

Screenshots of every window step are saved under $QUILL_BUILD/demo/ and their
paths printed. With --update-docs the first-run screenshots are also copied to
docs/images/. Exit status 0 when both scenes ran as they should."""
import argparse
import shutil
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests" / "e2e"))
import harness  # noqa: E402
from first_run_support import (BROWSER_TITLE, CONSENT_TITLE, PROGRESS_CLASS, READY_STATUS,  # noqa: E402
                               FirstRun, remove_runtimes, remove_tree, runtime_archive)
from http_test_server import HttpTestServer, Reply  # noqa: E402
from real_java_support import fetch_real_java  # noqa: E402

DEMO = harness.BUILD / "demo"
DOC_IMAGES = ROOT / "docs" / "images"
JRE_KEY = "HKEY_LOCAL_MACHINE\\SOFTWARE\\JavaSoft\\Java Runtime Environment"
REGISTERED_HOME = "C:\\Java\\jre1.8.0_251"
JDK_KEY = "HKEY_LOCAL_MACHINE\\SOFTWARE\\JavaSoft\\JDK"
REAL_HOME = "C:\\Program Files\\Java\\jdk-21"
WINDOW_TITLE = "Numo example application"
INSTALL_FOLDER = "C:\\Program Files\\Bracken"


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


def show_log(title, path):
    """Prints the log's first lines and everything from the search summary on
    (the search itself lists every place it looked); returns its lines."""
    text = path.read_bytes().decode("utf-8", "replace").replace("\r\n", "\n")
    lines = text.rstrip("\n").split("\n")
    print("%s: %s" % (title, path))
    if "Summary:" in lines:
        summary = lines.index("Summary:")
        shown = lines[:3] + (["...  (settings and the runtime search)"] if summary > 3 else []) + lines[summary:]
    else:
        shown = lines[:3] + (["...  (settings and the download)"] if len(lines) > 12 else []) + lines[max(3, len(lines) - 9):]
    print("    " + "\n    ".join(shown))
    print()
    return [line for line in lines if line]


def log_is_whole(lines, what):
    """The log of a run that went well begins and ends as it should."""
    ok = bool(lines) and lines[0].startswith("Output redirected to ") and \
        lines[-1] == "main() returning with exit code 0"
    if not ok:
        print("DEMO FAILED: the %s does not run from \"Output redirected to ...\" to "
              "\"main() returning with exit code 0\"." % what)
    return ok


def show_application_window(run, step):
    """Waits for the example application's Swing window, saves its screenshot
    and closes it (which ends the program). True when it showed."""
    try:
        window, _ = run.wait_window(title=WINDOW_TITLE, timeout=90)
    except AssertionError as error:
        print("DEMO FAILED: the application's window did not show (%s)." % error)
        return False
    # The window exists before Swing has painted it: the program says when it
    # has shown it, and a moment later it is drawn.
    try:
        harness.wait_for(lambda: any(line.startswith("Window shown: ") for line in harness.read_log(run.log_path)),
                         timeout=60, what="the application's \"Window shown\" line")
    except AssertionError as error:
        print("DEMO FAILED: %s" % error)
        return False
    time.sleep(1.5)
    shot = run.screenshot(step, window)
    print("The application's Swing window %r is shown (%s); closing it." % (WINDOW_TITLE, shot.name))
    status, text = run.driver("close", "--title", WINDOW_TITLE)
    if status != 0:
        print("DEMO FAILED: the application's window could not be closed: %s" % text)
    return status == 0


def scene_with_runtime(prefix, run, real):
    print("=== Scene 1: a machine with a Java runtime registered ===")
    if real:
        real.install(prefix, REAL_HOME)
        prefix.reg_add(JDK_KEY + "\\21", "JavaHome", REAL_HOME, view=64)
        print("Installed the real runtime (Java %s) at %s, registered as %s" % (real.version, REAL_HOME, JDK_KEY + "\\21"))
    else:
        harness.install_standin(prefix, REGISTERED_HOME, java_version="1.8.0_251",
                                run_output="(stand-in runtime at %s)\\n" % REGISTERED_HOME.replace("\\", "\\\\"))
        prefix.reg_add(JRE_KEY + "\\1.8", "JavaHome", REGISTERED_HOME, view=64)
        print("Registered a stand-in runtime: %s -> %s" % (JRE_KEY + "\\1.8", REGISTERED_HOME))
    started = time.time()
    run.start()
    shown = show_application_window(run, "application-window") if real else True
    status = run.wait_exit(timeout=120)
    print("The launcher C:\\Numo\\Numo.exe ended with exit status %d after %.1f s (no box: the runtime was "
          "found, so nothing needs asking)." % (status, time.time() - started))
    lines = show_log("Its log", run.log_path)
    shutil.copyfile(run.log_path, DEMO / "scene1-quill_log.txt")
    ok = shown and status == 0 and log_is_whole(lines, "scene 1 log")
    if real:
        ok = ok and "Java %s from %s" % (real.version, REAL_HOME) in lines
    else:
        ok = ok and any(line.startswith("STANDIN exe=" + REGISTERED_HOME) for line in lines)
    # The registered runtime goes again: scene 2 is a machine without Java.
    prefix.reg_delete(JRE_KEY, view=64)
    prefix.reg_delete(JDK_KEY, view=64)
    shutil.rmtree(prefix.unix_path("C:\\Java"), ignore_errors=True)
    shutil.rmtree(prefix.unix_path(REAL_HOME), ignore_errors=True)
    return ok


def scene_without_java(prefix, run, display, real):
    print("=== Scene 2: the same launcher on a machine without Java ===")
    remove_runtimes(prefix)
    remove_tree(prefix, INSTALL_FOLDER)
    run.start()
    try:
        window, texts, buttons = run.consent_box()
        print("Consent box %r: %r, buttons %s" % (window["title"], texts[0] if texts else None, buttons))
        run.click("OK", title=CONSENT_TITLE)
        _, _, chain = run.browser()
        print("Folder browser: the tree shows %s selected" % chain)
        run.click("OK", title=BROWSER_TITLE)
        run.progress_window()
        kinds = set()

        def on_status(window, found):
            text = found.get("static", {}).get("text", "")
            kind = text.split(" ")[0]
            # The ready status gets its screenshot below, once Launch is enabled.
            if kind not in kinds and text != READY_STATUS:
                kinds.add(kind)
                shot = run.screenshot("progress-" + kind.strip(".!").lower(), window)
                print("Progress window: %r, button %r (%s)" % (text, found.get("button", {}).get("text"), shot.name))

        window, found = run.wait_ready(on_status=on_status, timeout=120)
        run.screenshot("progress-ready", window)
        print("Pressing %r" % found["button"]["text"])
        run.click(found["button"]["text"], cls=PROGRESS_CLASS)
        shown = show_application_window(run, "installed-application-window") if real else True
        status = run.wait_exit(timeout=120)
    finally:
        run.kill()
    print("The launcher ended with exit status %d." % status)
    lines = show_log("The launcher's log", run.log_path)
    shutil.copyfile(run.log_path, DEMO / "scene2-quill_log.txt")
    inst_lines = show_log("The installer copy's log", run.inst_log_path)
    shutil.copyfile(run.inst_log_path, DEMO / "scene2-quill_inst_log.txt")
    runtime = INSTALL_FOLDER + "\\jre\\bin\\javaw.exe"
    ok = shown and status == 0 and log_is_whole(lines, "scene 2 log")
    ok = ok and inst_lines[-1:] == ["main() returning with exit code 0"]
    ok = ok and prefix.unix_path(runtime).is_file()
    if real:
        ok = ok and "Java %s from %s\\jre" % (real.version, INSTALL_FOLDER) in lines
    else:
        ok = ok and any(line.startswith("STANDIN exe=") and "Bracken" in line for line in lines)
    print("Runtime installed at %s: %s" % (runtime, "yes" if prefix.unix_path(runtime).is_file() else "NO"))
    return ok


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--update-docs", action="store_true", help="copy the screenshots to docs/images/")
    options = parser.parse_args()

    DEMO.mkdir(parents=True, exist_ok=True)
    for old in DEMO.glob("*.png"):
        old.unlink()
    jar = build_example_jar()
    try:
        real = fetch_real_java()
    except (RuntimeError, OSError) as error:
        print("The real Java runtime is not there (%s); the stand-in runtime takes its place." % error)
        real = None
    archive = real.archive() if real else runtime_archive(DEMO / "jre_win_x64.zip")
    # The archive in pieces with short pauses, so that the progress window
    # shows the download under way (some 5 s for the real runtime).
    trickle = (1 << 20, 0.12) if real else (32768, 0.15)
    server = HttpTestServer(archive.read_bytes(), default=Reply(trickle=trickle)).start()
    display = harness.Display().start()
    prefix = harness.WinePrefix(DEMO / "prefix")
    prefix.display = display.name
    ok = False
    try:
        prefix.ensure()
        remove_runtimes(prefix)
        app = prefix.drive_c / "Numo"
        shutil.rmtree(app, ignore_errors=True)
        app.mkdir(parents=True)
        print("Download server: http://%s/Deployment/jre_win_x64.zip (%d bytes)" % (server.host, archive.stat().st_size))
        run = FirstRun(prefix, display, app, DEMO, server, jar, archive=archive)
        print("Launcher: C:\\Numo\\Numo.exe with %s inside, settings of the example, host %s" % (jar.name, server.host))
        print()
        ok = scene_with_runtime(prefix, run, real)
        print()
        ok = scene_without_java(prefix, run, display, real) and ok
    finally:
        prefix.close()
        display.stop()
        server.stop()

    print()
    print("Screenshots:")
    for step, shot in run.shots:
        print("  %-22s %s" % (step, shot))
    if options.update_docs:
        DOC_IMAGES.mkdir(parents=True, exist_ok=True)
        for step, shot in run.shots:
            shutil.copyfile(shot, DOC_IMAGES / ("first-run-%s.png" % step))
        print("Copied to %s" % DOC_IMAGES)
    print("Demo %s." % ("succeeded" if ok else "FAILED"))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
