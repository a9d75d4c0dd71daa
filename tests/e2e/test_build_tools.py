"""The build-tool recipes end to end: the Maven plugin and the Gradle task
make a launcher from a sample project's JAR, and that launcher starts its
application under Wine; the Windows packer the plugin carries makes the same
bytes as the Linux one."""
import subprocess
import zipfile

import pytest

import harness
from build_tools_support import copy_example, gradle, installed_plugin, mvn, release_folder
from launch_support import register_runtime, run_launcher


def build_with_maven(work):
    installed_plugin()
    project = copy_example("hello-maven", work)
    result = mvn(["package"], cwd=project)
    assert result.returncode == 0, result.stdout.decode("utf-8", "replace")[-6000:]
    # The plugin's dependencies are all in the local repository: offline works.
    again = mvn(["package"], cwd=project, offline=True)
    assert again.returncode == 0, again.stdout.decode("utf-8", "replace")[-6000:]
    return project / "target" / "hello-maven-1.2-SNAPSHOT.exe", project / "target" / "hello-maven-1.2-SNAPSHOT.jar"


def build_with_gradle(work):
    packer = release_folder(work / "quill-1.0") / "quill-pack"
    project = copy_example("hello-gradle", work)
    result = gradle(["-PquillPacker=%s" % packer, "assemble"], cwd=project, user_home=work / "gradle-home")
    assert result.returncode == 0, result.stdout.decode("utf-8", "replace")[-6000:]
    return project / "build" / "quill" / "hello-gradle.exe", project / "build" / "libs" / "hello-gradle-1.2-SNAPSHOT.jar"


@pytest.mark.parametrize("build, name, temp", [
    (build_with_maven, "Hello Maven", "hello-maven-1.2-SNAPSHOT.jar"),
    (build_with_gradle, "Hello Gradle", "hello.jar"),
], ids=["maven", "gradle"])
def test_sample_project_launcher_starts_its_application(wine64, app_dir, tmp_path, build, name, temp):
    exe, jar = build(tmp_path)
    assert exe.is_file() and jar.is_file()
    data = exe.read_bytes()
    assert name.encode("utf-16-le") in data
    # The project's version is the launcher's product version.
    assert "1.2-SNAPSHOT".encode("utf-16-le") in data
    home = "C:\\java\\build_tools_%s" % build.__name__
    register_runtime(wine64, "1.8.0_251", home)
    placed = app_dir / exe.name
    placed.write_bytes(data)

    run = run_launcher(wine64, placed)

    assert run.returncode == 0, run
    report = run.standin()
    assert report.get("exe") == home + "\\bin\\javaw.exe", run
    # The project's own JAR, whole, extracted under the temp name and passed with -jar.
    assert report.get("sha256") == harness.sha256_file(jar), run
    assert report["args"][0] == "-jar" and report["args"][1].endswith("\\" + temp), run


def test_windows_packer_in_the_plugin_makes_the_same_launcher(wine64, tmp_path):
    """quill-pack.exe as the plugin carries it, run under Wine, packs the
    same bytes as the Linux packer with the same settings."""
    with zipfile.ZipFile(installed_plugin()) as plugin:
        names = ["quill-pack.exe", "quill-template.exe", "quill-console-template.exe", "quill-pack-native"]
        for name in names:
            (tmp_path / name).write_bytes(plugin.read("dev/quill/maven/carried/" + name))
    # The Linux packer carried is the one the build made.
    assert (tmp_path / "quill-pack-native").read_bytes() == (harness.BUILD / "native" / "quill-pack-native").read_bytes()
    (tmp_path / "quill-pack-native").chmod(0o755)
    (tmp_path / "app.jar").write_bytes(b"PK\x05\x06" + b"\0" * 18)
    (tmp_path / "app.conf").write_text('name = Packed Twice\nargs = -jar "%s"\ntemp = app.jar\njmin = 11\n'
                                       'jar = app.jar\nproduct-version = 1.2-SNAPSHOT\n')
    (tmp_path / "win").mkdir()
    (tmp_path / "linux").mkdir()
    windows = wine64.run([tmp_path / "quill-pack.exe", "--config", wine64.windows_path(tmp_path / "app.conf"),
                          "--out", wine64.windows_path(tmp_path / "win" / "App.exe")], cwd=tmp_path)
    assert windows.returncode == 0, windows
    linux = subprocess.run([str(tmp_path / "quill-pack-native"), "--config", "app.conf", "--out", "linux/App.exe"],
                           cwd=tmp_path, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    assert linux.returncode == 0, linux.stderr
    assert (tmp_path / "win" / "App.exe").read_bytes() == (tmp_path / "linux" / "App.exe").read_bytes()
