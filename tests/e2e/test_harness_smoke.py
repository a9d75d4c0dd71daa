"""The harness itself: a stand-in runtime reports what it received, the
set-up checks (free space, the port the download tests serve on), and each
worker's folders removed after a run that failed nothing."""
import os
import shutil
import socket
import subprocess
import sys

import pytest

import harness
import port_check
import space_check
import tls_support


def test_standin_reports_arguments_and_version(wine64, tmp_path):
    bin_dir = harness.install_standin(wine64, "C:\\smoke\\jre", version_output=b'java version "1.8.0_251"\n')
    exe = bin_dir / "java.exe"
    result = wine64.run([exe, "-version"])
    assert result.returncode == 0, result
    assert b'java version "1.8.0_251"' in result.stderr, result
    result = wine64.run([exe, "a", "b c"])
    out = result.stdout.decode()
    assert "STANDIN arg[1]=<a>" in out and "STANDIN arg[2]=<b c>" in out, out
    assert len(harness.standin_starts(bin_dir)) == 2


def test_space_check_says_no_space_left_before_prefixes_are_made(tmp_path):
    """The set-up check measures the real file system: a run that needs more
    than it has is refused with the reason, one that fits goes ahead."""
    script = harness.ROOT / "tests" / "e2e" / "space_check.py"
    build = tmp_path / "build"
    free = shutil.disk_usage(tmp_path).free
    # So many workers that their prefixes cannot fit on any disk here.
    too_many = free // (space_check.PREFIX_BYTES["win64"] + space_check.PREFIX_BYTES["win32"]) + 10
    refused = subprocess.run([sys.executable, str(script), str(build), str(too_many)], capture_output=True, text=True)
    print(refused.stderr)
    assert refused.returncode == 1, refused
    assert refused.stderr.startswith("No space left for the tests: "), refused.stderr
    assert "QUILL_TEST_WORKERS" in refused.stderr, refused.stderr
    fits = subprocess.run([sys.executable, str(script), str(build), "0"], capture_output=True, text=True)
    assert (fits.returncode, fits.stderr) == (0, ""), fits
    # Prefixes already made need no more room: the same many workers fit then.
    for worker in range(too_many):
        for arch in ("64", "32"):
            made = build / "e2e" / ("prefix%s-gw%d" % (arch, worker))
            made.mkdir(parents=True)
            (made / "system.reg").write_text("")
    (build / "unit-prefix").mkdir()
    (build / "unit-prefix" / "system.reg").write_text("")
    assert space_check.run_needs(build, too_many) == space_check.SCRATCH_BYTES
    with pytest.raises(space_check.NoSpaceLeft, match="^No space left for the tests: .* a new win64 Wine prefix"):
        space_check.require(build, free * 2, "a new win64 Wine prefix")


def test_port_check_says_what_stands_in_the_way():
    port = tls_support.free_port()
    assert port_check.problem(("127.0.0.1", port)) == ""
    with socket.socket() as taken:
        taken.bind(("127.0.0.1", port))
        taken.listen()
        reason = port_check.problem(("127.0.0.1", port))
    assert reason.startswith("Cannot listen on port %d of 127.0.0.1: another program already listens there" % port), \
        reason
    assert "service nginx stop" in reason, reason


WORKER_RUN = """
import harness

def test_makes_folders():
    for name in ("prefix64-gw7", "try-gw7", "prefix64-gw8"):
        (harness.E2E_ROOT / name).mkdir(parents=True)
        (harness.E2E_ROOT / name / "system.reg").write_text("x")

def test_outcome():
    assert OUTCOME
"""


@pytest.mark.parametrize("passed", [True, False], ids=["all_passed", "one_failed"])
def test_worker_folders_are_removed_unless_a_test_failed(tmp_path, passed):
    # A small run of its own with this folder's conftest.py, as worker gw7
    # with a build folder of its own: its folders go when nothing failed, and
    # another worker's stay either way.
    shutil.copy2(harness.ROOT / "tests" / "e2e" / "conftest.py", tmp_path / "conftest.py")
    (tmp_path / "test_run.py").write_text(WORKER_RUN.replace("OUTCOME", str(passed)))
    build = tmp_path / "build"
    env = dict(os.environ, QUILL_BUILD=str(build), PYTEST_XDIST_WORKER="gw7",
               PYTHONPATH=str(harness.ROOT / "tests" / "e2e"))
    result = subprocess.run([sys.executable, "-m", "pytest", "-q", "-p", "no:cacheprovider", "-p", "no:xdist",
                             str(tmp_path / "test_run.py")], cwd=tmp_path, env=env, capture_output=True, timeout=120)
    out = result.stdout.decode(errors="replace")
    print(out)
    assert result.returncode == (0 if passed else 1), out
    left = sorted(p.name for p in (build / "e2e").iterdir())
    if passed:
        assert left == ["prefix64-gw8"], left
    else:
        assert left == ["prefix64-gw7", "prefix64-gw8", "try-gw7"], left
        assert "Kept the Wine prefixes of the workers where a test failed (1 failed), in %s" % (build / "e2e") in out, \
            out
