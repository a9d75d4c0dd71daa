package dev.quill.maven;

import java.io.ByteArrayOutputStream;
import java.io.File;
import java.io.IOException;
import java.io.InputStream;
import java.nio.file.Files;
import java.nio.file.StandardCopyOption;
import java.util.Arrays;
import java.util.Locale;

/**
 * The packers and launcher templates that ride inside the plugin: which
 * packer fits the build machine, and writing them out to a folder (the layout
 * of a release, the templates beside the packer) so that it can be run.
 */
final class CarriedPacker {
    static final String LINUX_PACKER = "quill-pack";
    static final String WINDOWS_PACKER = "quill-pack.exe";
    static final String[] TEMPLATES = {"quill-template.exe", "quill-console-template.exe"};

    private static final String RESOURCES = "/dev/quill/maven/carried/";

    private CarriedPacker() {
    }

    /**
     * The carried packer that runs on a machine of this operating system and
     * processor (as Java names them), or null when none does. The Windows
     * packer is a 32-bit program, which 64-bit and ARM Windows run too.
     */
    static String packerFor(String osName, String osArch) {
        String os = osName == null ? "" : osName.toLowerCase(Locale.ROOT);
        String arch = osArch == null ? "" : osArch.toLowerCase(Locale.ROOT);
        if (os.startsWith("windows")) return WINDOWS_PACKER;
        if (os.equals("linux") && (arch.equals("amd64") || arch.equals("x86_64"))) return LINUX_PACKER;
        return null;
    }

    /** The resource a file written out as name comes from. */
    private static String resourceOf(String name) {
        return RESOURCES + (name.equals(LINUX_PACKER) ? "quill-pack-native" : name);
    }

    /**
     * Writes the templates and, unless packer is null, that packer into
     * folder; returns the packer's file (or null). A file already there with
     * the same bytes is left alone, so a running build never sees a half
     * written one.
     */
    static File writeOut(File folder, String packer) throws IOException {
        Files.createDirectories(folder.toPath());
        for (String template : TEMPLATES) writeOne(folder, template);
        if (packer == null) return null;
        File written = writeOne(folder, packer);
        if (!written.canExecute() && !written.setExecutable(true)) {
            throw new IOException("cannot make " + written + " executable");
        }
        return written;
    }

    private static File writeOne(File folder, String name) throws IOException {
        byte[] bytes = read(resourceOf(name));
        File target = new File(folder, name);
        if (target.isFile() && target.length() == bytes.length && Arrays.equals(Files.readAllBytes(target.toPath()), bytes)) {
            return target;
        }
        File part = new File(folder, name + ".part");
        Files.write(part.toPath(), bytes);
        Files.move(part.toPath(), target.toPath(), StandardCopyOption.REPLACE_EXISTING);
        return target;
    }

    private static byte[] read(String resource) throws IOException {
        try (InputStream in = CarriedPacker.class.getResourceAsStream(resource)) {
            if (in == null) {
                throw new IOException("this build of the plugin lacks " + resource.substring(RESOURCES.length())
                        + ": build the repository (scripts/build.sh) before the plugin");
            }
            ByteArrayOutputStream out = new ByteArrayOutputStream();
            byte[] buffer = new byte[65536];
            for (int n; (n = in.read(buffer)) > 0;) out.write(buffer, 0, n);
            return out.toByteArray();
        }
    }
}
