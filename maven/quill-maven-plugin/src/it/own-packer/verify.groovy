def exe = new File(basedir, 'target/own-packer-1.0.exe')
assert exe.isFile() : 'the packer named by the packer parameter made no launcher'
assert new String(exe.bytes, 'UTF-16LE').contains('Own Packer') || new String(exe.bytes, 1, exe.bytes.length - 1, 'UTF-16LE').contains('Own Packer')
true
