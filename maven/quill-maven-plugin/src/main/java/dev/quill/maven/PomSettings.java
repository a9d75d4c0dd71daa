package dev.quill.maven;

import java.io.File;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.util.LinkedHashMap;
import java.util.Map;

/**
 * The settings the POM names, written as a settings file of the packer's
 * (one "key = value" a line, UTF-8). A file rather than the command line:
 * Windows gives a program its arguments as one string, and quotes inside a
 * setting ({@code -jar "%s"}) would not survive Java's quoting of it.
 */
final class PomSettings {
    private final Map<String, String> values = new LinkedHashMap<>();

    /** Sets key to value; a null value leaves the key out. */
    void put(String key, String value) throws SettingException {
        if (value == null) return;
        if (value.indexOf('\n') >= 0 || value.indexOf('\r') >= 0) {
            throw new SettingException(key + " holds a line break, which no setting can carry");
        }
        if (!value.equals(value.trim()) && !value.trim().isEmpty()) {
            throw new SettingException(key + " starts or ends with blanks (\"" + value + "\"), which the packer would drop");
        }
        values.put(key, value.trim());
    }

    void put(String key, File file) throws SettingException {
        if (file != null) put(key, file.getAbsolutePath());
    }

    boolean has(String key) {
        return values.containsKey(key);
    }

    boolean isEmpty() {
        return values.isEmpty();
    }

    void write(File file) throws IOException {
        StringBuilder text = new StringBuilder("# The settings of the POM's quill:pack configuration, written by the plugin.\n");
        for (Map.Entry<String, String> entry : values.entrySet()) {
            text.append(entry.getKey()).append(" = ").append(entry.getValue()).append('\n');
        }
        Files.createDirectories(file.getParentFile().toPath());
        Files.write(file.toPath(), text.toString().getBytes(StandardCharsets.UTF_8));
    }

    /** A setting the plugin cannot hand on unchanged. */
    static final class SettingException extends Exception {
        private static final long serialVersionUID = 1L;

        SettingException(String message) {
            super(message);
        }
    }
}
