"""Helpers for the first-run tests and the demo: a runtime archive holding the
stand-in, served by the project's test HTTP server; a launcher packed for that
server; and one launcher run on a machine without Java, driven through its
consent box, the folder browser and the installer's progress window with the
UI driver, the way a user answers them."""
import random
import re
import shutil
import subprocess
import time
import zipfile
from io import BytesIO
from pathlib import Path

import harness

CONSENT_TITLE = "Download required"
BROWSER_TITLE = "Browse for Folder"
PROGRESS_CLASS = "tZhZHyWP9200HzDgoWXSsme0bWe63thJ"
READY_STATUS = "JRE is ready!"
BROWSER_PROMPT = ("Please choose where to download the JRE.\r\nA sub-folder will be automatically created.\r\n"
                  "If you don't care, please leave as default and press OK.")
# What the stand-in prints after its report when it runs from the archive, so
# that the relayed output shows which runtime ran.
DOWNLOADED_GREETING = "Hello from the downloaded runtime"
JAVASOFT_KEYS = ["HKEY_LOCAL_MACHINE\\SOFTWARE\\JavaSoft", "HKEY_CURRENT_USER\\SOFTWARE\\JavaSoft"]
# How the launcher starts its installer copy: elevated ("runas") when the user
# cannot write the install folder, with the user's own rights otherwise.
# The elevated copy is told so by a last argument: it then records nothing
# in QUILL_PATH (it may run as the administrator who approved it).
ELEVATED_START = "Requesting admin priveleges(%s _elevated_)"
UNELEVATED_START = "Starting installer without elevation (%s)"
# The file the launcher writes (and removes) to learn whether the user can
# write the install folder.
PROBE_NAME = "quill_write_probe.tmp"


def consent_text(name, host, jmin="1.8", jmax=None):
    bounds = ("of at least %s" % jmin) if jmax is None else ("between %s and %s" % (jmin, jmax))
    return ("%s requires a JRE version %s,\r\nbut it does not seem to be installed already.\r\n"
            "It will be downloaded from %s.\r\nIs this OK?" % (name, bounds, host))


def runtime_archive(path, greeting=DOWNLOADED_GREETING, with_console_java=False):
    """A runtime archive as the download server holds it: folder entries jre/
    and jre/bin/, the stand-in as jre/bin/javaw.exe (and as java.exe, for the
    console launcher) and its standin.ini."""
    out = BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as archive:
        archive.writestr(zipfile.ZipInfo("jre/"), b"")
        archive.writestr(zipfile.ZipInfo("jre/bin/"), b"")
        archive.writestr("jre/bin/javaw.exe", (harness.STANDIN / "javaw.exe").read_bytes())
        if with_console_java:
            archive.writestr("jre/bin/java.exe", (harness.STANDIN / "java.exe").read_bytes())
        archive.writestr("jre/bin/standin.ini", "run_output=%s\\n\n" % greeting)
    Path(path).write_bytes(out.getvalue())
    return Path(path)


def make_jar(path, payload_bytes=30000, seed=8):
    """A real JAR (a ZIP with a manifest) holding a stored block of random
    bytes, so that its size and digest tell it apart."""
    rng = random.Random(seed)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_STORED) as jar:
        jar.writestr("META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\nMain-Class: app.Main\r\n\r\n")
        jar.writestr("app/payload.bin", rng.randbytes(payload_bytes))
    return Path(path)


def remove_runtimes(prefix):
    """No runtime registered, QUILL_PATH unset: the JavaSoft keys are deleted
    one by one in both views (this Wine's reg import leaves [-KEY] keys)."""
    prefix.clean_runtime_state()
    for key in JAVASOFT_KEYS:
        for view in (64, 32):
            prefix.reg_delete(key, view=view)


# Variables of the Unix side that would reach the launcher and point its
# search at a runtime.
NO_JAVA_ENV = {"JAVA_HOME": None, "JRE_PATH": None, "JDK_PATH": None, "QUILL_PATH": None}


def crop(full_png, rect, out_png):
    x, y, w, h = (int(v) for v in rect.split(","))
    subprocess.run(["convert", str(full_png), "-crop", "%dx%d+%d+%d" % (w, h, max(x, 0), max(y, 0)), "+repage",
                    str(out_png)], check=True, timeout=60)
    return Path(out_png)


class FirstRun(harness.StartedProgram):
    """One launcher on a machine without Java, run and answered step by step.

    Every step that shows a window saves a screenshot of the whole display and
    one of the window in the shots folder (numbered in order) and records it in
    self.shots as (step name, window png)."""

    exit_timeout = 90  # a whole first run: consent, browser, installer, launch

    def __init__(self, prefix, display, app_dir, shots, server, jar, strings=None, exe_name="Numo.exe",
                 archive=None, pack_args=(), start_env=None):
        self.prefix = prefix
        self.display = display
        self.app_dir = Path(app_dir)
        self.shots_dir = Path(shots)
        self.shots_dir.mkdir(parents=True, exist_ok=True)
        self.server = server
        self.archive = archive or runtime_archive(self.shots_dir / "runtime.zip")
        # The digest of the archive goes into the settings, as for a real build.
        self.exe = harness.pack(self.app_dir / exe_name, jar=jar, example_host=server.host, strings=strings,
                                extra_args=["--runtime64", str(self.archive), "--runtime32", str(self.archive)] +
                                list(pack_args))
        self.start_env = start_env or {}
        self.proc = None
        self.shots = []
        self.consent = None  # the last consent box met: (window, texts, buttons)

    # --- life cycle ---------------------------------------------------------
    def start(self, env=None, stderr_path=None, argv0=None):
        """Starts the launcher; with argv0, through argv0run, so that its
        first command-line argument is argv0 instead of its own path."""
        for log in (self.log_path, self.inst_log_path):
            if log.exists():
                log.unlink()
        full_env = dict(NO_JAVA_ENV)
        full_env.update(self.start_env)
        full_env.update(env or {})
        args = [self.exe] if argv0 is None else [harness.FIXTURES / "argv0run.exe", self.prefix.c_path(self.exe),
                                                 argv0]
        self.proc = self.prefix.start(args, cwd=self.app_dir, env=full_env,
                                      stdout_path=self.shots_dir / "launcher_stdout.txt", stderr_path=stderr_path)
        return self


    @property
    def log_path(self):
        return self.app_dir / "quill_log.txt"

    @property
    def inst_log_path(self):
        return self.app_dir / "quill_inst_log.txt"

    def inst_log(self):
        return harness.read_log(self.inst_log_path, wait=5) if self.inst_log_path.exists() else []

    # --- windows ---------------------------------------------------------------
    def driver(self, *args, timeout=60):
        return harness.uidriver(self.prefix, *args, timeout=timeout)

    def wait_window(self, title=None, cls=None, timeout=45):
        query = ["--title", title] if title else ["--class", cls]
        status, text = self.driver("dump", *query, "--timeout", str(timeout), timeout=timeout + 30)
        if status != 0:
            raise AssertionError("window %r not shown within %d s (launcher exit %r): %s\nlog:\n%s" %
                                 (title or cls, timeout, self.proc.poll(), text, "\n".join(self.log()[-30:])))
        return harness.parse_dump(text)

    def absent(self, title, seconds):
        """True when no window of that title shows up for `seconds`."""
        status, _ = self.driver("wait", "--title", title, "--timeout", str(seconds), timeout=seconds + 30)
        return status != 0

    def screenshot(self, step, window):
        number = len(self.shots) + 1
        full = self.display.screenshot(self.shots_dir / ("%02d-%s-screen.png" % (number, step)))
        part = crop(full, window["rect"], self.shots_dir / ("%02d-%s.png" % (number, step)))
        self.shots.append((step, part))
        return part

    def click(self, button, title=None, cls=None):
        query = ["--title", title] if title else ["--class", cls]
        status, text = self.driver("click", *query, "--button", button)
        assert status == 0, "click %r in %r: %s" % (button, title or cls, text)

    # --- the steps a user meets ----------------------------------------------------
    def consent_box(self):
        """Waits for the consent box; (window, its text, its button labels)."""
        window, controls = self.wait_window(title=CONSENT_TITLE)
        self.screenshot("consent", window)
        texts = [c["text"] for c in controls if c["class"].lower() == "static" and c["text"]]
        buttons = [c["text"].replace("&", "") for c in controls if c["class"] == "Button"]
        self.consent = (window, texts, buttons)
        return self.consent

    def browser(self):
        """Waits for the folder browser; (window, controls, selected tree chain)."""
        window, controls = self.wait_window(title=BROWSER_TITLE)
        # The tree fills while the browser opens; its selection settles once
        # the preselection has been made.
        time.sleep(0.5)
        status, text = self.driver("treesel", "--title", BROWSER_TITLE)
        assert status == 0, text
        self.screenshot("browser", window)
        return window, controls, text.strip().replace("TREESEL ", "", 1)

    def select_folder(self, windows_path):
        """Selects a folder in the open browser, as a user clicking through the
        tree would; the tree chain shown afterwards."""
        status, text = self.driver("selectfolder", "--title", BROWSER_TITLE, "--path", windows_path)
        print("selectfolder %s: %s" % (windows_path, text.strip()))
        assert status == 0, text
        return text.strip().split("\n")[0].replace("TREESEL ", "", 1)

    def progress_window(self, timeout=45):
        return self.wait_window(cls=PROGRESS_CLASS, timeout=timeout)

    def progress_controls(self):
        status, text = self.driver("dump", "--class", PROGRESS_CLASS, "--timeout", "0")
        if status != 0:
            return None, {}
        window, controls = harness.parse_dump(text)
        found = {}
        for c in controls:
            found.setdefault(c["class"].lower(), c)
        return window, found

    def wait_ready(self, timeout=60, on_status=None):
        """Polls the progress window until it offers Launch; (window, controls).
        on_status(window, controls) is called for each new status text."""
        deadline = time.time() + timeout
        seen = []
        while True:
            window, found = self.progress_controls()
            text = found.get("static", {}).get("text")
            if text is not None and (not seen or seen[-1] != text):
                seen.append(text)
                if on_status:
                    on_status(window, found)
            if text == READY_STATUS and found.get("button", {}).get("enabled") == "1":
                return window, found
            if time.time() > deadline or self.proc.poll() is not None:
                raise AssertionError("the installer never became ready; statuses seen: %r; launcher exit %r" %
                                     (seen, self.proc.poll()))
            time.sleep(0.1)

    # --- runs answered with OK ------------------------------------------------------
    def start_to_browser(self, on_consent=None, **start_options):
        """Starts the launcher (start_options go to start), answers the
        consent box with OK (after on_consent(), when given, has run) and
        waits for the folder browser; what browser() returns."""
        self.start(**start_options)
        self.consent_box()
        if on_consent:
            on_consent()
        self.click("OK", title=CONSENT_TITLE)
        return self.browser()

    def refused_in_a_box(self, folder=None, on_consent=None):
        """As start_to_browser, then the folder chosen (the preselection when
        None) and OK, then the error box that the launcher shows instead of
        running the installer copy, answered with OK: (the box's texts, the
        launcher's exit status)."""
        self.start_to_browser(on_consent)
        if folder is not None:
            self.select_folder(folder)
        self.click("OK", title=BROWSER_TITLE)
        window, controls = self.wait_window(title="Error")
        self.screenshot("error-box", window)
        texts = [c["text"] for c in controls if c["class"].lower() == "static" and c["text"]]
        print("box:", texts)
        self.click("OK", title="Error")
        return texts, self.wait_exit(timeout=30)

    def install_and_launch(self, folder=None, launch_label="Launch Numo", **start_options):
        """Consent OK, the folder (the preselection when None) and OK, then
        Launch once the runtime is ready; returns the launcher's exit status.
        start_options go to start."""
        self.start_to_browser(**start_options)
        if folder is not None:
            self.select_folder(folder)
        self.click("OK", title=BROWSER_TITLE)
        self.progress_window()
        window, found = self.wait_ready()
        self.screenshot("ready", window)
        assert found["button"]["text"] == launch_label, found["button"]
        self.click(launch_label, cls=PROGRESS_CLASS)
        return self.wait_exit()


def standin_report(lines):
    """The stand-in's report lines from a log: {'exe':.., 'jar':.., 'size':.., 'sha256':..}."""
    report = {}
    for line in lines:
        m = re.match(r"STANDIN jar=(.*) size=(\d+) sha256=([0-9a-f]+)$", line)
        if m:
            report["jar"], report["size"], report["sha256"] = m.group(1), int(m.group(2)), m.group(3)
            continue
        m = re.match(r"STANDIN (\w+)=(.*)$", line)
        if m and m.group(1) not in report:
            report[m.group(1)] = m.group(2)
    return report


def block_write_probe(prefix, install_folder):
    """Makes the launcher's write probe in install_folder fail, so that it
    starts the installer copy elevated: a folder takes the probe file's name.
    Under Wine every folder can be written (no ACLs, and the tests run as
    root), so no folder is truly closed to the user; and "runas" starts the
    copy at once, with the same rights, so the elevated copy installs there
    all the same."""
    folder = prefix.unix_path(install_folder.rstrip("\\") + "\\" + PROBE_NAME)
    folder.mkdir(parents=True, exist_ok=True)
    return folder


def start_line(log):
    """The launcher's line that starts the installer copy, or None."""
    return next((line for line in log if line.startswith(("Requesting admin priveleges(",
                                                           "Starting installer without elevation ("))), None)


def remove_tree(prefix, windows_path):
    path = prefix.unix_path(windows_path)
    if path.exists():
        shutil.rmtree(path)
    return path


def bare_machine(prefix, install_folder):
    """For a fixture (yield from it): the prefix with no runtime, no
    QUILL_PATH and nothing at install_folder, before the test and after it."""
    remove_runtimes(prefix)
    remove_tree(prefix, install_folder)
    yield prefix
    remove_runtimes(prefix)
    remove_tree(prefix, install_folder)
