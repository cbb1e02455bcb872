package com.quendar.orvik.host.run;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import com.quendar.orvik.host.values.ExitCode;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.util.List;
import java.util.concurrent.TimeUnit;
import java.util.stream.Collectors;
import java.util.stream.Stream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/** Pages and PNGs through the launcher: nodes stay nodes, and what killed runs left half-written goes. */
class OutputNodesTest {
    @TempDir
    Path dir;

    @Test
    void pagesGivenAsDevicesAreWrittenInPlaceAndAFullOneIsExit4() throws Exception {
        assumeTrue("root".equals(System.getProperty("user.name")), "mknod needs root");
        Path nul = mknod("null", 3);
        Path full = mknod("full", 7);
        Path report = dir.resolve("r.jsonl");

        HostProcess.Run run = HostProcess.run(dir, "--frames", "3", "--quiet", "--out", dir.resolve("out").toString(),
                "--report", report.toString(), "--html", nul.toString(), "--junit", full.toString());
        assertWriteFailed(run, full);
        assertTrue(run.stdout().contains("orvik: page in " + nul + "\n"), run.all());

        HostProcess.Run later = HostProcess.run(dir, "report", report.toString(), "-o", full.toString());
        assertWriteFailed(later, full);
        for (Path node : List.of(nul, full)) {
            assertFalse(Files.isRegularFile(node, LinkOption.NOFOLLOW_LINKS), node + " became a regular file");
        }
        assertEquals(List.of(), hidden(dir), "temporary files left");
    }

    // No process holds these files' locks: whatever pid their names carry, their writers are gone.
    @Test
    void aRunRemovesTheTemporaryFilesKilledRunsLeftOfItsOwnOutputs() throws Exception {
        Path out = Files.createDirectory(dir.resolve("out"));
        Path pages = Files.createDirectory(dir.resolve("pages"));
        List<Path> stale = Stream.of(".frame-0002.png.4000001.part", ".frame-0003-difference.png.4000002.part")
                .map(out::resolve).collect(Collectors.toList());
        stale.add(pages.resolve(".r.html.4000003.part"));
        stale.add(pages.resolve(".r.xml.4000004.part"));
        List<Path> others = List.of(out.resolve(".notes.txt.4000005.part"), pages.resolve(".other.html.4000006.part"));
        for (Path f : Stream.concat(stale.stream(), others.stream()).toList()) Files.writeString(f, "half");

        HostProcess.Run run = HostProcess.run(dir, "--frames", "3", "--quiet", "--png-every", "1", "--out",
                out.toString(), "--html", pages.resolve("r.html").toString(), "--junit",
                pages.resolve("r.xml").toString());
        assertEquals(ExitCode.OK, run.exit(), run.all());
        assertEquals(others, Stream.concat(hidden(out).stream(), hidden(pages).stream()).toList(),
                "the temporary files left; only those of other files may stay");
    }

    private static void assertWriteFailed(HostProcess.Run run, Path file) {
        assertEquals(ExitCode.OUTPUT, run.exit(), run.all());
        List<String> errors = run.stderr().lines().filter(l -> l.contains("cannot write")).toList();
        assertEquals(1, errors.size(), run.all());
        assertTrue(errors.get(0).endsWith("cannot write " + file + ": No space left on device"), run.all());
    }

    private Path mknod(String name, int minor) throws Exception {
        Path node = dir.resolve(name);
        Process p = new ProcessBuilder("mknod", node.toString(), "c", "1", Integer.toString(minor)).inheritIO().start();
        assertTrue(p.waitFor(60, TimeUnit.SECONDS) && p.exitValue() == 0, "mknod " + node);
        return node;
    }

    private static List<Path> hidden(Path folder) throws IOException {
        try (Stream<Path> files = Files.list(folder)) {
            return files.filter(f -> f.getFileName().toString().endsWith(".part")).sorted().toList();
        }
    }
}
