"""scripts/try.sh, the way to try a packed launcher: a windowed and a console
launcher, each with the stand-in runtime and without any runtime, run by
scripts/try.py (what try.sh runs after the build) in a folder of this
worker's own."""
import os
import subprocess
import sys

import pytest

import harness
from pack_support import quill_pack

TRY_PY = harness.ROOT / "scripts" / "try.py"


def run_try(folder, *args):
    result = subprocess.run([sys.executable, str(TRY_PY)] + [str(a) for a in args], capture_output=True,
                            timeout=400, env=dict(os.environ, QUILL_TRY=str(folder), QUILL_BUILD=str(harness.BUILD)))
    out = result.stdout.decode("utf-8", "replace")
    err = result.stderr.decode("utf-8", "replace")
    print(out[-6000:], err[-3000:])
    return result.returncode, err + out


@pytest.fixture
def launchers(tmp_path):
    jar = tmp_path / "app.jar"
    jar.write_bytes(b"PK\x05\x06" + bytes(18))
    made = {}
    for kind, extra in (("windowed", []), ("console", ["--console"])):
        out = tmp_path / ("Tally-%s.exe" % kind)
        packed = quill_pack("--out", out, "--jar", jar, *extra, "--string", "1=Tally", "--string", '3=-jar "%s"',
                            "--string", "4=11", "--string", "5=0", "--string", "13=tally.jar")
        assert packed.returncode == 0, packed
        made[kind] = out
    return made


def test_try_runs_windowed_and_console_launchers_with_and_without_java(launchers):
    folder = harness.E2E_ROOT / ("try-" + harness.WORKER)
    # With the stand-in 17: the application runs and gets the arguments.
    for kind, exe in launchers.items():
        status, out = run_try(folder, exe, "--java", "17", "--", "one", "two words")
        assert status == 0, out
        assert "try: running the %s launcher" % kind in out, out
        assert "STANDIN arg[3]=<one>" in out and "STANDIN arg[4]=<two words>" in out, out
        assert "STANDIN exe=C:\\Java\\standin\\bin\\%s" % ("javaw.exe" if kind == "windowed" else "java.exe") in out
        assert "main() returning with exit code 0" in out, out
        assert out.rstrip().endswith("try: exit status 0"), out
    # Without Java: the windowed launcher's box is on a screenshot, the
    # console launcher's line on standard error; both end with 1.
    status, out = run_try(folder, launchers["windowed"], "--no-java")
    assert status == 1, out
    shot = folder / "shots" / "Tally-windowed" / "01-no-jre-found.png"
    assert shot.is_file() and shot.stat().st_size > 1000, out
    size = subprocess.run(["identify", "-format", "%w %h", str(shot)], capture_output=True, text=True, check=True)
    width, height = (int(v) for v in size.stdout.split())
    assert 150 < width < 1024 and 50 < height < 768, size.stdout
    assert "try: window 'No JRE found'" in out and "No runtime found." in out, out
    status, out = run_try(folder, launchers["console"], "--no-java")
    assert status == 1, out
    assert "No JRE found: Tally requires a JRE version of at least 11.0" in out.split("--- standard error")[1], out
    assert "try: 0 window(s)" in out, out
    # --standin sets what the stand-in does: its status is the launcher's,
    # its output on the console launcher's standard output.
    status, out = run_try(folder, launchers["console"], "--java", "11", "--standin", "run_exit=3",
                          "--standin", "run_output=tally says hello\\n")
    assert status == 3, out
    assert "tally says hello" in out.split("--- standard output")[1].split("--- standard error")[0], out
    assert out.rstrip().endswith("try: exit status 3"), out
    status, out = run_try(folder, launchers["console"], "--no-java", "--standin", "run_exit=3")
    assert status == 2 and "--standin sets the stand-in runtime, which --no-java leaves out" in out, out
