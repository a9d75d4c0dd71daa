// How the verify scripts read a launcher:
//     def launcher = evaluate(new File(basedir, '../it-parent/launcher.groovy'))(exeFile)
// gives its bytes, its subsystem (2: windowed, 3: console) and its text read
// as UTF-16 at both byte alignments (the string and version resources).
return { File exe ->
    assert exe.isFile() : "no launcher at ${exe}"
    byte[] bytes = exe.bytes
    assert bytes[0] == (byte) 'M' && bytes[1] == (byte) 'Z'
    int pe = java.nio.ByteBuffer.wrap(bytes, 0x3C, 4).order(java.nio.ByteOrder.LITTLE_ENDIAN).getInt()
    [bytes    : bytes,
     subsystem: bytes[pe + 24 + 68],
     text     : new String(bytes, 'UTF-16LE') + new String(bytes, 1, bytes.length - 1, 'UTF-16LE')]
}
