assert new File(basedir, 'target/skip-1.0.jar').isFile()
assert !new File(basedir, 'target/skip-1.0.exe').exists()
assert new File(basedir, 'build.log').text.contains('Skipping the Quill launcher')
true
