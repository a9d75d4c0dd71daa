// A console launcher; without a settings file the name is the project's
// (here its artifactId, as Maven gives it) and the version the project's.
def exe = new File(basedir, 'target/console-3.0.exe')
assert exe.isFile()
byte[] bytes = exe.bytes
int pe = java.nio.ByteBuffer.wrap(bytes, 0x3C, 4).order(java.nio.ByteOrder.LITTLE_ENDIAN).getInt()
// Subsystem 3: a console program.
assert bytes[pe + 24 + 68] == 3
def wide = new String(bytes, 'UTF-16LE') + new String(bytes, 1, bytes.length - 1, 'UTF-16LE')
assert wide =~ /FileDescription\u0000+console\u0000/ : 'the description is not the project name'
assert wide =~ /ProductVersion\u0000+3\.0\u0000/
assert wide.contains('console-3.0.jar')
true
