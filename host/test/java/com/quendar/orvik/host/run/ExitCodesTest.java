package com.quendar.orvik.host.run;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.File;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/**
 * The exit status --help gives for each kind of failure, with the one line
 * on stderr that names what failed. In the table, env's words go to env(1)
 * before the launcher; {dir} is the test's folder, {empty} an empty folder in
 * it, {report} a run's report made first, and a > word sends stdout to a
 * full disk: a node of the kernel's full device, made in {dir}.
 */
class ExitCodesTest {
    @TempDir
    Path dir;

    @ParameterizedTest(name = "{0}")
    @CsvSource(delimiter = '|', value = {
        "a JVM option the JVM does not know | ORVIK_JAVA_OPTIONS=-Xbogus | --frames 2 | 3"
            + " | orvik: the Java VM cannot start (ORVIK_JAVA_OPTIONS=\"-Xbogus\"): Unrecognized option: -Xbogus",
        "orvik report with stdout on a full disk | '' | report {report} -o {dir}/page.html > | 4"
            + " | orvik report: cannot write the standard output: No space left on device",
        "a --size the GL cannot draw | '' | --quiet --size 9000x9000 | 2"
            + " | orvik: --size 9000x9000: the EGL config's pbuffers are at most ",
        "a --lifecycle size the GL cannot draw | '' | --quiet --size 64x64 --lifecycle 3:resize=9000x9000 | 2"
            + " | (9000x9000, which --lifecycle asks for)",
        "orvik report with no report named | '' | report -o {dir}/page.html | 2"
            + " | orvik: Missing required parameter: 'REPORT'",
        "orvik report of a folder | '' | report {empty} -o {dir}/page.html | 2"
            + " | orvik report: {empty} is a folder, not a report",
        "--wayland with no XDG_RUNTIME_DIR | -u XDG_RUNTIME_DIR -u WAYLAND_DISPLAY | --wayland --frames 1 | 3"
            + " | orvik: no Wayland compositor: XDG_RUNTIME_DIR is not set, so its socket wayland-0 cannot be found;"
            + " start a compositor, e.g. `",
        "--wayland with no socket | -u WAYLAND_DISPLAY XDG_RUNTIME_DIR={empty} | --wayland --frames 1 | 3"
            + " | orvik: no Wayland compositor: no socket {empty}/wayland-0 (WAYLAND_DISPLAY is not set: wayland-0);"
            + " start a compositor, e.g. `"})
    void eachFailureExitsAsHelpSaysWithOneLineNamingIt(String what, String env, String args, int exit, String line)
            throws Exception {
        Path empty = Files.createDirectory(dir.resolve("empty"));
        List<String> words = new ArrayList<>();
        File stdout = null;
        for (String word : args.split(" ")) {
            if (word.equals(">")) {
                stdout = fullDevice().toFile();
            } else if (word.equals("{report}")) {
                words.add(report().toString());
            } else {
                words.add(word.replace("{dir}", dir.toString()).replace("{empty}", empty.toString()));
            }
        }
        List<String> prefix = new ArrayList<>(List.of("env"));
        for (String word : env.split(" ")) {
            if (!word.isEmpty()) prefix.add(word.replace("{empty}", empty.toString()));
        }
        HostProcess.Run run = new HostProcess(dir, Map.of(), prefix, stdout, words).finish();

        assertEquals(exit, run.exit(), run.all());
        List<String> lines = run.stderr().lines().toList();
        String expected = line.replace("{dir}", dir.toString()).replace("{empty}", empty.toString());
        assertEquals(1, lines.size(), "one line on stderr\n" + run.all());
        assertTrue(lines.get(0).contains(expected), "no " + expected + ":\n" + run.all());
        assertFalse(Files.exists(dir.resolve("page.html")) && exit != 4, "a page written\n" + run.all());
    }

    private Path report() throws Exception {
        Path report = dir.resolve("run.jsonl");
        HostProcess.Run run = HostProcess.run(dir, "--quiet", "--size", "64x64", "--frames", "2", "--report",
                report.toString());
        assertEquals(0, run.exit(), run.all());
        return report;
    }

    // /dev/full's own numbers, in a folder of the test's: the test touches no node of the system's.
    private Path fullDevice() throws Exception {
        Path full = dir.resolve("full");
        Process mknod = new ProcessBuilder("mknod", full.toString(), "c", "1", "7").inheritIO().start();
        assertTrue(mknod.waitFor(HostProcess.WAIT_SECONDS, TimeUnit.SECONDS) && mknod.exitValue() == 0,
                "mknod " + full + " c 1 7");
        return full;
    }
}
