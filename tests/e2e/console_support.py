"""Running a Windows program under Wine in a terminal: a tmux session gives it
a pseudo-terminal, which Wine turns into the program's console. The screen is
read back as tmux draws it (Wine writes console text with terminal control
sequences, which tmux interprets), keys are typed with send-keys, and the exit
status comes from the shell that started the program."""
import itertools
import os
import shlex
import subprocess
import time
from pathlib import Path

import harness

_sessions = itertools.count(1)


class Terminal:
    """One program in a terminal of its own (a private tmux server)."""

    def __init__(self, prefix, args, cwd, env=None, width=200, height=60):
        number = next(_sessions)
        self.folder = harness.E2E_ROOT / "terminals" / ("%s-%d-%d" % (harness.WORKER, os.getpid(), number))
        self.folder.mkdir(parents=True, exist_ok=True)
        self.socket = self.folder / "tmux.sock"
        self.status_path = self.folder / "status"
        wanted = prefix.env(env)
        exports = ["export %s=%s" % (k, shlex.quote(v)) for k, v in sorted(wanted.items())
                   if k.startswith("WINE") or k in ("DISPLAY", "LANG", "HOME", "PATH", "USER") or k in (env or {})]
        unset = ["unset %s" % k for k, v in (env or {}).items() if v is None]
        command = " ".join(shlex.quote(str(a)) for a in ["wine"] + list(args))
        script = self.folder / "run.sh"
        # The shell stays after the program so that its screen can still be read.
        script.write_text("\n".join(["#!/bin/sh"] + exports + unset + [
            "cd %s" % shlex.quote(str(cwd)),
            command,
            "echo $? > %s" % shlex.quote(str(self.status_path)),
            "exec sleep 3600", ""]))
        os.chmod(script, 0o755)
        self._tmux("new-session", "-d", "-s", "main", "-x", str(width), "-y", str(height), str(script))

    def _tmux(self, *args):
        return subprocess.run(["tmux", "-S", str(self.socket)] + list(args), check=True, capture_output=True,
                              text=True, timeout=30).stdout

    def screen(self):
        """The terminal's text, history included, wrapped lines joined."""
        return self._tmux("capture-pane", "-p", "-J", "-S", "-", "-t", "main")

    def wait_for(self, text, timeout=60):
        return harness.wait_for(lambda: text in self.screen(), timeout=timeout, interval=0.2,
                                what="%r on the screen; it shows:\n%s" % (text, self.screen()))

    def type_line(self, text):
        self._tmux("send-keys", "-t", "main", "-l", text)
        self._tmux("send-keys", "-t", "main", "Enter")

    def press(self, key):
        self._tmux("send-keys", "-t", "main", key)

    def wait_exit(self, timeout=90):
        """The program's exit status as the shell saw it (0 to 255)."""
        harness.wait_for(lambda: self.status_path.exists() and self.status_path.read_text().strip(),
                         timeout=timeout, interval=0.2, what="the program's end; the screen:\n%s" % self.screen())
        return int(self.status_path.read_text())

    def close(self):
        subprocess.run(["tmux", "-S", str(self.socket), "kill-server"], capture_output=True, timeout=30)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
