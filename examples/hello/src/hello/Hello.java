package hello;

import java.io.File;

/**
 * The example application that the demo wraps into a launcher. It prints
 * where it runs from and what it was given; the launcher copies that output
 * into its log.
 */
public final class Hello {
    private Hello() {
    }

    public static void main(String[] args) throws Exception {
        String jar = new File(Hello.class.getProtectionDomain().getCodeSource().getLocation().toURI()).getPath();
        System.out.println("Hello from the Numo example application!");
        System.out.println("Java " + System.getProperty("java.version") + " from " + System.getProperty("java.home"));
        System.out.println("Started from " + jar + " in " + new File(".").getCanonicalPath());
        for (int i = 0; i < args.length; i++) {
            System.out.println("Argument " + (i + 1) + ": " + args[i]);
        }
    }
}
