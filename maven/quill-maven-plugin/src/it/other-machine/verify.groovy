def log = new File(basedir, 'build.log').text
assert log.contains('The Quill plugin carries a packer for Linux x86_64 and for Windows, and this build machine is Linux aarch64') : log
assert log.contains('name it with the packer parameter (<packer>/path/to/quill-pack</packer>, or -Dquill.packer=') : log
assert !new File(basedir, 'target/other-machine-1.0.exe').exists()
true
