package com.quendar.orvik.host.run;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.quendar.orvik.host.values.ExitCode;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.List;
import java.util.Map;
import java.util.stream.Collectors;
import java.util.stream.Stream;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/**
 * The JVM's own failures in the tool's terms: a GL that crashes it leaves
 * stdout to the tool and its report in --out; a JVM that cannot start is one
 * line on stderr and a set-up failure.
 */
class JvmFailuresTest {
    // The run's working folder, apart from the files HostProcess keeps its output in.
    private static final String CD = "cd \"$0\" && exec \"$@\"";

    @TempDir
    Path dir;

    // --out as the launcher must find it among the arguments: as a word of its
    // own, after =, or not given. The run makes the folder for its PNG before
    // the first frame.
    @ParameterizedTest(name = "{1}")
    @CsvSource(delimiter = '|', value = {
        "'' | out",
        "--out crashes | crashes",
        "--out=crashes/of/today | crashes/of/today"})
    void aGlThatCrashesTheJvmLeavesStdoutToTheToolAndItsReportInOut(String out, String folder) throws Exception {
        Path work = Files.createDirectory(dir.resolve("work"));
        List<String> args = Stream.concat(Stream.of("--verify", "--frames", "20", "--png", "1"),
                Arrays.stream(out.split(" ")).filter(a -> !a.isEmpty())).collect(Collectors.toList());
        HostProcess host = new HostProcess(dir, Map.of("LD_PRELOAD", System.getenv("ORVIK_GL_FAULT_LIBRARY"),
                "ORVIK_GL_FAULT", "segv:7"), List.of("sh", "-c", CD, work.toString()), null, args);
        HostProcess.Run run = host.finish();

        assertEquals(128 + 6, run.exit(), "the JVM aborts after its report\n" + run.all());
        assertTrue(run.stderr().contains("# A fatal error has been detected"), run.all());
        assertEquals(List.of(), run.stdout().lines().filter(l -> !l.startsWith("orvik: ")).collect(Collectors.toList()),
                "stdout holds the tool's lines alone\n" + run.all());
        Path report = work.resolve(folder).resolve("hs_err_pid" + host.process.pid() + ".log");
        assertTrue(Files.isRegularFile(report), report + " is not there; the working folder holds "
                + listing(work) + "\n" + run.all());
        assertTrue(Files.readString(report).contains("SIGSEGV"), report.toString());
        assertEquals(List.of(), hsErrFiles(work), "a report in the working folder");
    }

    // HostProcess gives every run ORVIK_JAVA_OPTIONS=-Xcheck:jni, which the line names too.
    @ParameterizedTest(name = "{0}")
    @CsvSource(delimiter = '|', value = {
        "an option the JVM does not know | -Xcheck:jni -Xbogus | ''"
            + " | ORVIK_JAVA_OPTIONS=\"-Xcheck:jni -Xbogus\"): Unrecognized option: -Xbogus",
        "an address space too small for it | -Xcheck:jni | ulimit -v 50000 &&"
            + " | ORVIK_JAVA_OPTIONS=\"-Xcheck:jni\", ulimit -v 50000): "})
    void aJvmThatCannotStartIsOneLineAndASetUpFailure(String what, String options, String limit, String named)
            throws Exception {
        Path work = Files.createDirectory(dir.resolve("work"));
        HostProcess.Run run = new HostProcess(dir, Map.of("ORVIK_JAVA_OPTIONS", options),
                List.of("sh", "-c", limit + " " + CD, work.toString()), null, List.of("--frames", "2")).finish();

        assertEquals(ExitCode.SETUP, run.exit(), run.all());
        assertEquals("", run.stdout(), run.all());
        List<String> lines = run.stderr().lines().collect(Collectors.toList());
        assertEquals(1, lines.size(), "one line\n" + run.all());
        String line = lines.get(0);
        String prefix = "orvik: the Java VM cannot start (" + named;
        assertTrue(line.startsWith(prefix) && line.matches(".*\\): \\S.*"), "not " + prefix + "<reason>: " + line);
        assertEquals(List.of(), listing(work), "files left in the working folder");
    }

    private static List<String> listing(Path folder) throws IOException {
        try (Stream<Path> files = Files.walk(folder)) {
            return files.filter(f -> !f.equals(folder)).map(f -> folder.relativize(f).toString()).sorted()
                    .collect(Collectors.toList());
        }
    }

    private static List<String> hsErrFiles(Path folder) throws IOException {
        try (Stream<Path> files = Files.list(folder)) {
            return files.map(f -> f.getFileName().toString()).filter(n -> n.startsWith("hs_err"))
                    .collect(Collectors.toList());
        }
    }
}
