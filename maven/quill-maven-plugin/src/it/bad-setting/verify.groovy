// A bad setting fails the build with the packer's own words, and no launcher is left.
def log = new File(basedir, 'build.log').text
assert log.contains('quill-pack: error: ') && log.contains('jmin must be a version major.minor such as 1.8 or 11.0, got "eleven"') : log
assert log.contains('BUILD FAILURE')
assert !new File(basedir, 'target/bad-setting-1.0.exe').exists()
true
