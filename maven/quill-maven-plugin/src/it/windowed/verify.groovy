// Inline settings, the version from the project's, and the launcher in the
// local repository after install.
def launcher = evaluate(new File(basedir, '../it-parent/launcher.groovy'))(new File(basedir, 'target/windowed-1.2-SNAPSHOT.exe'))
byte[] bytes = launcher.bytes
// Subsystem 2: a windowed program.
assert launcher.subsystem == 2
def wide = launcher.text
['Windowed Sample', '-Dapp.home=${exedir} -Dapp.user=${env:USERNAME} -jar "%s"', 'windowed-1.2-SNAPSHOT.jar', 'Windowed Sample needs Java %s.', 'beside', 'Sample Ltd',
 '(c) 2026 Sample Ltd', 'windowed-1.2-SNAPSHOT.exe'].each { assert wide.contains(it) : "no ${it} in the launcher" }
// The version information: the project's version as text, 1.2.0.0 as numbers.
// A version field is its key, NULs up to a four-byte boundary, then its text.
assert wide =~ /ProductVersion\u0000+1\.2-SNAPSHOT\u0000/ : 'no ProductVersion 1.2-SNAPSHOT'
def fixed = java.nio.ByteBuffer.wrap(bytes).order(java.nio.ByteOrder.LITTLE_ENDIAN)
// The last one: the packer writes its resources after the template's.
int signature = -1
for (int i = 0; i + 4 <= bytes.length; i += 4) {
    if (fixed.getInt(i) == (int) 0xFEEF04BDL) signature = i
}
assert signature >= 0 : 'no fixed version information'
assert fixed.getInt(signature + 16) == 0x00010002 && fixed.getInt(signature + 20) == 0 : 'product version numbers are not 1.2.0.0'
// Attached as type exe: install put the same bytes into the local repository.
def repo = new File(localRepositoryPath, 'dev/quill/it/windowed/1.2-SNAPSHOT')
def installed = repo.listFiles().find { it.name.endsWith('.exe') }
assert installed != null : "no launcher installed in ${repo}: ${repo.list()}"
assert installed.name == 'windowed-1.2-SNAPSHOT.exe'
assert installed.bytes == bytes
def log = new File(basedir, 'build.log').text
assert log.contains('Quill launcher: ') : 'the build did not say where the launcher is'
true
