// The same inputs give the same launcher, byte for byte.
def first = new File(basedir, 'first/rebuild-1.0.exe')
def second = new File(basedir, 'second/rebuild-1.0.exe')
assert first.isFile() && second.isFile()
assert first.bytes == second.bytes : 'two builds of the same sources differ'
assert new File(basedir, 'first/rebuild-1.0.jar').bytes == new File(basedir, 'second/rebuild-1.0.jar').bytes
true
