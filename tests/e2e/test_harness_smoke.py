"""The harness itself: a stand-in runtime reports what it received."""
import harness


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
