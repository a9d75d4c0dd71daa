def log = new File(basedir, 'build.log').text
assert log.contains('quill-pack: error: cannot read the JAR file: cannot open ') && log.contains('no-such.jar') : log
assert log.contains('BUILD FAILURE')
assert !new File(basedir, 'target/missing-jar-1.0.exe').exists()
true
