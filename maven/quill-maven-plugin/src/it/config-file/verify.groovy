// Settings from a file, two of them overridden by the POM; console = 1 in
// the file picks the console launcher.
def launcher = evaluate(new File(basedir, '../it-parent/launcher.groovy'))(new File(basedir, 'target/config-file-2.5.1.exe'))
assert launcher.subsystem == 3
def wide = launcher.text
['\u0411\u0443\u0445\u0433\u0430\u043b\u0442\u0435\u0440\u0438\u044f', '-Xmx64m -jar "%s"', 'book.jar',
 'Config Book'].each { assert wide.contains(it) : "no ${it} in the launcher" }
assert wide =~ /ProductVersion\u0000+2\.5\.1\u0000/
assert !(wide =~ /ProductVersion\u0000+0\.9\u0000/)
// jmin 17.0 from the POM: strings 4 and 5 are the texts 17 and 0 (a string
// table entry is its length, then its UTF-16 text).
assert wide.contains('\u000217\u00010') : 'jmin is not 17.0'
true
