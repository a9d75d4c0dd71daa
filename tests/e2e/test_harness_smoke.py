"""The harness itself: a stand-in runtime reports what it received, and the
set-up check of free space."""
import shutil
import subprocess
import sys

import pytest

import harness
import space_check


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
