// Inline settings, the version from the project's, and the launcher in the
// local repository after install.
def exe = new File(basedir, 'target/windowed-1.2-SNAPSHOT.exe')
assert exe.isFile() : "no launcher at ${exe}"
byte[] bytes = exe.bytes
assert bytes[0] == (byte) 'M' && bytes[1] == (byte) 'Z'
int pe = java.nio.ByteBuffer.wrap(bytes, 0x3C, 4).order(java.nio.ByteOrder.LITTLE_ENDIAN).getInt()
// Subsystem 2: a windowed program.
assert bytes[pe + 24 + 68] == 2
def wide = new String(bytes, 'UTF-16LE') + new String(bytes, 1, bytes.length - 1, 'UTF-16LE')
['Windowed Sample', '-jar "%s"', 'windowed-1.2-SNAPSHOT.jar', 'Windowed Sample needs Java %s.', 'Sample Ltd',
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
