// A console launcher; without a settings file the name is the project's
// (here its artifactId, as Maven gives it) and the version the project's.
def launcher = evaluate(new File(basedir, '../it-parent/launcher.groovy'))(new File(basedir, 'target/dist/console-3.0.exe'))
// Subsystem 3: a console program.
assert launcher.subsystem == 3
def wide = launcher.text
assert wide =~ /FileDescription\u0000+console\u0000/ : 'the description is not the project name'
assert wide =~ /ProductVersion\u0000+3\.0\u0000/
assert wide.contains('console-3.0.jar')
true
