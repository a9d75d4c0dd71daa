def launcher = evaluate(new File(basedir, '../it-parent/launcher.groovy'))(new File(basedir, 'target/exec-recipe-4.1-SNAPSHOT.exe'))
def wide = launcher.text
assert wide.contains('Exec Recipe') && wide.contains('-jar "%s"')
assert wide =~ /ProductVersion\u0000+4\.1-SNAPSHOT\u0000/
true
