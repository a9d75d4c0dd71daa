def exe = new File(basedir, 'target/exec-recipe-4.1-SNAPSHOT.exe')
assert exe.isFile() : 'exec-maven-plugin made no launcher'
byte[] bytes = exe.bytes
def wide = new String(bytes, 'UTF-16LE') + new String(bytes, 1, bytes.length - 1, 'UTF-16LE')
assert wide.contains('Exec Recipe') && wide.contains('-jar "%s"')
assert wide =~ /ProductVersion\u0000+4\.1-SNAPSHOT\u0000/
true
