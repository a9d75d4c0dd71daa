def launcher = evaluate(new File(basedir, '../it-parent/launcher.groovy'))(new File(basedir, 'target/own-packer-1.0.exe'))
assert launcher.text.contains('Own Packer') : 'the packer named by the packer parameter made no launcher of these settings'
true
