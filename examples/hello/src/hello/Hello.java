package hello;

import java.awt.GraphicsEnvironment;
import java.io.File;
import java.util.ArrayList;
import java.util.List;
import javax.swing.BorderFactory;
import javax.swing.JFrame;
import javax.swing.JLabel;
import javax.swing.SwingUtilities;

/**
 * The example application that the demo wraps into a launcher. It prints
 * where it runs from and what it was given (the launcher copies that output
 * into its log) and shows the same lines in a Swing window, which ends the
 * program when it is closed. Without a display it only prints.
 */
public final class Hello {
    static final String TITLE = "Numo example application";

    private Hello() {
    }

    public static void main(String[] args) throws Exception {
        String jar = new File(Hello.class.getProtectionDomain().getCodeSource().getLocation().toURI()).getPath();
        List<String> lines = new ArrayList<>();
        lines.add("Hello from the Numo example application!");
        lines.add("Java " + System.getProperty("java.version") + " from " + System.getProperty("java.home"));
        lines.add("Started from " + jar + " in " + new File(".").getCanonicalPath());
        for (int i = 0; i < args.length; i++) {
            lines.add("Argument " + (i + 1) + ": " + args[i]);
        }
        for (String line : lines) {
            System.out.println(line);
        }
        System.out.flush();
        if (!GraphicsEnvironment.isHeadless()) {
            SwingUtilities.invokeAndWait(() -> show(lines));
        }
    }

    private static void show(List<String> lines) {
        StringBuilder html = new StringBuilder("<html>");
        for (String line : lines) {
            html.append(line.replace("&", "&amp;").replace("<", "&lt;")).append("<br>");
        }
        JLabel label = new JLabel(html.append("</html>").toString());
        label.setBorder(BorderFactory.createEmptyBorder(16, 16, 16, 16));
        JFrame frame = new JFrame(TITLE);
        frame.setDefaultCloseOperation(JFrame.EXIT_ON_CLOSE);
        frame.add(label);
        frame.pack();
        frame.setLocation(60, 60);
        frame.setVisible(true);
        System.out.println("Window shown: " + TITLE);
        System.out.flush();
    }
}
