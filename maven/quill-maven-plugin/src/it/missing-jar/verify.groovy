def log = new File(basedir, 'build.log').text
// The packer names the settings line the JAR came from (the plugin's own settings file).
assert log =~ /quill-pack: error: \S+pom-settings\.conf:\d+: cannot read the JAR file: cannot open / && log.contains('no-such.jar') : log
assert log.contains('BUILD FAILURE')
assert !new File(basedir, 'target/missing-jar-1.0.exe').exists()
true
