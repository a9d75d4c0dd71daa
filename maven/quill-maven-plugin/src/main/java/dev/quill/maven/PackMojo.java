package dev.quill.maven;

import java.io.BufferedReader;
import java.io.File;
import java.io.IOException;
import java.io.InputStreamReader;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.List;

import org.apache.maven.plugin.AbstractMojo;
import org.apache.maven.plugin.MojoExecutionException;
import org.apache.maven.plugin.MojoFailureException;
import org.apache.maven.plugins.annotations.Component;
import org.apache.maven.plugins.annotations.LifecyclePhase;
import org.apache.maven.plugins.annotations.Mojo;
import org.apache.maven.plugins.annotations.Parameter;
import org.apache.maven.project.MavenProject;
import org.apache.maven.project.MavenProjectHelper;

/**
 * Wraps the project's JAR into a Quill launcher for Windows
 * ({@code target/<finalName>.exe}) and attaches it to the project (type
 * {@code exe}), so that install and deploy carry it. The packer and the
 * launcher templates come inside the plugin; nothing needs installing.
 */
@Mojo(name = "pack", defaultPhase = LifecyclePhase.PACKAGE, threadSafe = true)
public class PackMojo extends AbstractMojo {
    @Parameter(defaultValue = "${project}", readonly = true, required = true)
    private MavenProject project;

    @Component
    private MavenProjectHelper projectHelper;

    /** Skips packing. */
    @Parameter(property = "quill.skip", defaultValue = "false")
    private boolean skip;

    /** The application; default: the project's main artifact. */
    @Parameter(property = "quill.jar")
    private File jar;

    /** The launcher to write. */
    @Parameter(property = "quill.outfile", defaultValue = "${project.build.directory}/${project.build.finalName}.exe")
    private File outfile;

    /** A settings file of the packer's; the settings named in the POM win over it. */
    @Parameter(property = "quill.config")
    private File config;

    /** true: the console launcher (java.exe in the user's console); default: windowed, or the settings file's. */
    @Parameter(property = "quill.console")
    private Boolean console;

    /** The launcher's icon (.ico); default: the template's. */
    @Parameter
    private File icon;

    /** A packer of your own, for a build machine the plugin carries none for. */
    @Parameter(property = "quill.packer")
    private File packer;

    /** Attaches the launcher to the project as an artifact of type exe. */
    @Parameter(property = "quill.attach", defaultValue = "true")
    private boolean attach;

    // The launcher's settings, by their names in the settings file.
    @Parameter
    private String name;
    @Parameter
    private String reqf;
    @Parameter
    private String args;
    @Parameter
    private String jmin;
    @Parameter
    private String jmax;
    @Parameter
    private String host32;
    @Parameter
    private String path32;
    @Parameter
    private String host64;
    @Parameter
    private String path64;
    @Parameter
    private String jdir;
    @Parameter
    private String temp;
    @Parameter
    private String strp;
    @Parameter
    private String cwd;
    /** SHA-256 of the 32-bit runtime archive, 64 hex digits (settings file: sha256-32). */
    @Parameter
    private String digest32;
    /** SHA-256 of the 64-bit runtime archive (settings file: sha256-64). */
    @Parameter
    private String digest64;
    /** The 32-bit runtime archive, whose SHA-256 the packer computes. */
    @Parameter
    private File runtime32;
    /** The 64-bit runtime archive. */
    @Parameter
    private File runtime64;
    /** The ARM64 archive's server and path (settings file: hostarm64, patharm64). */
    @Parameter
    private String hostArm64;
    @Parameter
    private String pathArm64;
    /** SHA-256 of the ARM64 runtime archive (settings file: sha256-arm64). */
    @Parameter
    private String digestArm64;
    /** The ARM64 runtime archive. */
    @Parameter
    private File runtimeArm64;
    @Parameter
    private String rtdir;
    @Parameter
    private String rtpref;
    @Parameter
    private String nojre;
    @Parameter
    private String nojreurl;
    @Parameter
    private String single;
    /** Which option files give JVM options: user (the default), beside or off. */
    @Parameter
    private String options;

    // The version information Windows shows in the file's properties.
    @Parameter
    private String fileDescription;
    @Parameter
    private String productName;
    /** Default, without a settings file: the project's version (1.2-SNAPSHOT gives the numbers 1.2.0.0). */
    @Parameter
    private String productVersion;
    @Parameter
    private String fileVersion;
    @Parameter
    private String company;
    @Parameter
    private String copyright;
    @Parameter
    private String originalFilename;
    @Parameter
    private String internalName;

    @Override
    public void execute() throws MojoExecutionException, MojoFailureException {
        if (skip) {
            getLog().info("Skipping the Quill launcher (quill.skip)");
            return;
        }
        File application = jar != null ? jar : project.getArtifact().getFile();
        if (application == null) {
            throw new MojoFailureException("No JAR to wrap: the project has no main artifact yet (run the package phase, "
                    + "as mvn package does) and the jar parameter names none");
        }
        File work = new File(project.getBuild().getDirectory(), "quill");
        File settingsFile = new File(work, "pom-settings.conf");
        File outFolder = outfile.getAbsoluteFile().getParentFile();
        if (outFolder != null && !outFolder.isDirectory() && !outFolder.mkdirs()) {
            throw new MojoExecutionException("cannot make the folder " + outFolder + " for the launcher");
        }
        try {
            settingsOf(application).write(settingsFile);
        } catch (PomSettings.SettingException e) {
            throw new MojoFailureException("quill:pack: " + e.getMessage());
        } catch (IOException e) {
            throw new MojoExecutionException("cannot write " + settingsFile + ": " + e.getMessage(), e);
        }
        List<String> command = new ArrayList<>();
        command.add(packerProgram(work).getPath());
        command.add("--template-folder");
        command.add(work.getPath());
        if (config != null) {
            command.add("--config");
            command.add(config.getPath());
        }
        command.add("--config");
        command.add(settingsFile.getPath());
        if (Boolean.TRUE.equals(console)) command.add("--console");
        command.add("--out");
        command.add(outfile.getPath());
        runPacker(command);
        getLog().info("Quill launcher: " + outfile);
        if (attach) projectHelper.attachArtifact(project, "exe", null, outfile);
    }

    private PomSettings settingsOf(File application) throws PomSettings.SettingException {
        PomSettings s = new PomSettings();
        s.put("jar", application);
        s.put("icon", icon);
        if (console != null) s.put("console", console ? "1" : "0");
        s.put("name", name);
        s.put("reqf", reqf);
        s.put("args", args);
        s.put("jmin", jmin);
        s.put("jmax", jmax);
        s.put("host32", host32);
        s.put("path32", path32);
        s.put("host64", host64);
        s.put("path64", path64);
        s.put("jdir", jdir);
        s.put("temp", temp);
        s.put("strp", strp);
        s.put("cwd", cwd);
        s.put("sha256-32", digest32);
        s.put("sha256-64", digest64);
        s.put("runtime32", runtime32);
        s.put("runtime64", runtime64);
        s.put("hostarm64", hostArm64);
        s.put("patharm64", pathArm64);
        s.put("sha256-arm64", digestArm64);
        s.put("runtimearm64", runtimeArm64);
        s.put("rtdir", rtdir);
        s.put("rtpref", rtpref);
        s.put("nojre", nojre);
        s.put("nojreurl", nojreurl);
        s.put("single", single);
        s.put("options", options);
        s.put("file-description", fileDescription);
        s.put("product-name", productName);
        s.put("product-version", productVersion);
        s.put("file-version", fileVersion);
        s.put("company", company);
        s.put("copyright", copyright);
        s.put("original-filename", originalFilename);
        s.put("internal-name", internalName);
        // Without a settings file the project gives what a launcher needs
        // to start its JAR; with one, the file's own settings hold.
        if (config == null) {
            if (!s.has("name")) s.put("name", project.getName());
            if (!s.has("args")) s.put("args", "-jar \"%s\"");
            if (!s.has("temp")) s.put("temp", application.getName());
            if (!s.has("jmin")) s.put("jmin", "1.8");
            if (!s.has("product-version")) s.put("product-version", project.getVersion());
        }
        return s;
    }

    /** The packer to run: the user's, or the plugin's own for this machine, written out into work. */
    private File packerProgram(File work) throws MojoExecutionException {
        String carried = CarriedPacker.packerFor(System.getProperty("os.name"), System.getProperty("os.arch"));
        if (packer == null && carried == null) {
            throw new MojoExecutionException("The Quill plugin carries a packer for Linux x86_64 and for Windows, and this "
                    + "build machine is " + System.getProperty("os.name") + " " + System.getProperty("os.arch")
                    + ": build the packer from the Quill sources (see docs/packing.md) and name it with the packer "
                    + "parameter (<packer>/path/to/quill-pack</packer>, or -Dquill.packer=/path/to/quill-pack)");
        }
        try {
            File written = CarriedPacker.writeOut(work, packer == null ? carried : null);
            return packer != null ? packer : written;
        } catch (IOException e) {
            throw new MojoExecutionException("cannot write the packer out into " + work + ": " + e.getMessage(), e);
        }
    }

    /** Runs the packer; its warnings and notes go to the build's log, its error fails the build. */
    private void runPacker(List<String> command) throws MojoExecutionException, MojoFailureException {
        getLog().debug("Running " + command);
        List<String> errors = new ArrayList<>();
        int status;
        try {
            Process process = new ProcessBuilder(command).redirectErrorStream(true).start();
            process.getOutputStream().close();
            try (BufferedReader out = new BufferedReader(new InputStreamReader(process.getInputStream(), StandardCharsets.UTF_8))) {
                for (String line; (line = out.readLine()) != null;) {
                    if (line.startsWith("quill-pack: warning: ")) getLog().warn(line);
                    else if (line.startsWith("quill-pack: error: ")) errors.add(line);
                    else getLog().info(line);
                }
            }
            status = process.waitFor();
        } catch (IOException e) {
            throw new MojoExecutionException("cannot run the packer " + command.get(0) + ": " + e.getMessage(), e);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            throw new MojoExecutionException("interrupted while the packer ran", e);
        }
        if (status != 0) {
            String message = errors.isEmpty() ? "the packer " + command.get(0) + " ended with exit status " + status
                    : String.join("\n", errors);
            throw new MojoFailureException(message);
        }
    }
}
