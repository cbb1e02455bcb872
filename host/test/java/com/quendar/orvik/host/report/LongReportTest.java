package com.quendar.orvik.host.report;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.quendar.orvik.host.values.FrameTimes;
import java.io.BufferedWriter;
import java.io.OutputStream;
import java.io.OutputStreamWriter;
import java.io.Writer;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.TimeUnit;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import java.util.zip.Deflater;
import java.util.zip.GZIPOutputStream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/** orvik report as a user runs it, on a long run in a small heap and on reports it cannot read. */
class LongReportTest {
    private static final int FRAMES = 1_000_000;
    /** Frames rejected and lifecycle events: more than the reader keeps of either. */
    private static final int REJECTED = 40;
    private static final int EVENTS = 4_000;
    private static final String SETUP = "{\"event\":\"setup\",\"surface\":\"pbuffer 64x64\",\"width\":64,\"height\":64,"
            + "\"frames\":0,\"verify\":true,\"egl\":{\"vendor\":\"Mesa Project\",\"version\":\"1.5\"},"
            + "\"config\":{\"red\":8,\"green\":8,\"blue\":8,\"alpha\":8,\"depth\":16,\"stencil\":0},"
            + "\"gl\":{\"version\":\"OpenGL ES 3.2\",\"vendor\":\"Mesa\",\"renderer\":\"llvmpipe\",\"extensions\":\"\"}}\n";

    @TempDir
    Path dir;

    private record Run(int exit, String stdout, String stderr) {}

    private Run report(String heap, String... args) throws Exception {
        List<String> command = new ArrayList<>(List.of(System.getProperty("orvik.launcher"), "report"));
        command.addAll(List.of(args));
        ProcessBuilder builder = new ProcessBuilder(command);
        builder.environment().put("ORVIK_BUILD_DIR", System.getProperty("orvik.buildDir"));
        builder.environment().put("ORVIK_JAVA_OPTIONS", heap);
        Path out = dir.resolve("stdout.txt");
        Path err = dir.resolve("stderr.txt");
        Process process = builder.redirectOutput(out.toFile()).redirectError(err.toFile()).start();
        assertTrue(process.waitFor(120, TimeUnit.SECONDS), "orvik report did not end within 120 s");
        return new Run(process.exitValue(), Files.readString(out), Files.readString(err));
    }

    // A killed soak of a million frames, gzip, with no summary: the page's
    // figures are the reader's own, from the histogram the run would keep.
    @Test
    void aMillionFramesAreReadInSixtyFourMegabytesIntoAPageOfTheWholeRun() throws Exception {
        Path file = dir.resolve("soak.jsonl.gz");
        FrameTimes times = new FrameTimes();
        try (OutputStream gz = new GZIPOutputStream(Files.newOutputStream(file), 1 << 16) {
            {
                def.setLevel(Deflater.BEST_SPEED);
            }
        }; Writer w = new BufferedWriter(new OutputStreamWriter(gz, StandardCharsets.UTF_8), 1 << 16)) {
            w.write(SETUP);
            for (int n = 1; n <= FRAMES; n++) {
                long nanos = 400_000 + (n * 7919L % 1000) * 3_000 + (n % 100_000 == 0 ? 90_000_000 : 0);
                times.add(nanos);
                boolean rejected = n % (FRAMES / REJECTED) == 0;
                if (n % (FRAMES / EVENTS) == 0) {
                    int programs = n == FRAMES / EVENTS * (EVENTS - 1) ? 2 : 1;
                    w.write("{\"event\":\"lifecycle\",\"kind\":\"pause\",\"position\":1,\"frame\":" + n
                            + ",\"width\":64,\"height\":64,\"deleted_program\":0,\"programs\":" + programs
                            + ",\"shaders\":2,\"rss_kb\":70000,\"ms\":0.5}\n");
                }
                w.write("{\"event\":\"frame\",\"frame\":" + n + ",\"ms\":" + nanos / 1e6 + ",\"verdict\":\""
                        + (rejected ? "fail\",\"grey\":0.5,\"checked\":512,\"wrong\":{\"pixels\":64,\"regions\":1,\"region\":{\"left\":20,\"top\":30,"
                                + "\"right\":27,\"bottom\":37},\"region_pixels\":64,\"x\":20,\"y\":30,\"expected\":\"green (0,255,0)\",\"observed\":\"(255,0,0)\",\"text\":\"64 pixels wrong in x 20..27, y 30..37\"}}\n"
                                : "pass\",\"grey\":0.5,\"checked\":512}\n"));
            }
        }
        Path page = dir.resolve("soak.html");
        Path junit = dir.resolve("soak.xml");
        Run run = report("-Xmx64m", file.toString(), "-o", page.toString(), "--junit", junit.toString());
        assertEquals(0, run.exit(), run.stderr());
        assertEquals("", run.stderr());

        String html = Files.readString(page);
        assertTrue(Files.size(page) < 2 << 20, "a page of " + Files.size(page) + " bytes");
        assertTrue(html.contains(">" + FRAMES + " frames, "), "the page does not count every frame");
        for (int p : new int[] {50, 95, 99}) {
            assertTrue(html.contains("p" + p + " " + Html.ms(times.percentileMillis(p))), "p" + p + " is not the run's");
        }
        String figures = html.substring(html.indexOf("<p class=\"figures\">"), html.indexOf("</p>", html.indexOf("<p class=\"figures\">")));
        assertTrue(figures.contains("; " + REJECTED + " rejected; " + EVENTS + " resize and lifecycle events;"), figures);
        // Every rejected frame and every event is marked on the plot, in aggregate past what is kept.
        assertEquals(REJECTED, sum(html, "<title>(\\d+) frames rejected in frames"));
        assertEquals(EVENTS, sum(html, "<title>(\\d+) resize and lifecycle events in frames"));

        // Several such runs side by side take no more.
        Path compared = dir.resolve("compared.html");
        Run three = report("-Xmx64m", file.toString(), file.toString(), file.toString(), "-o", compared.toString());
        assertEquals(0, three.exit(), three.stderr());
        assertTrue(Files.size(compared) < 2 << 20, "a comparison of " + Files.size(compared) + " bytes");

        String xml = Files.readString(junit);
        assertTrue(xml.contains("<failure message=\"" + (REJECTED - RunReport.REJECTED_KEPT) + " more frames rejected\""),
                "the rejected frames past those kept are not a failure");
        assertTrue(xml.contains("<failure message=\"1 of them left more than one GL program alive\""),
                "the lifecycle event past those kept that left two programs is not a failure");
    }

    private static long sum(String html, String regex) {
        long total = 0;
        for (Matcher m = Pattern.compile(regex).matcher(html); m.find();) total += Long.parseLong(m.group(1));
        return total;
    }

    @ParameterizedTest(name = "{0}")
    @CsvSource(delimiter = '|', value = {
        "malformed | {\"event\":\"frame\",\"frame\":1,,}                 | line 2 is not a JSON object",
        "too long  | {\"event\":\"log\",\"text\":\"TOO_LONG\"}            | line 2 is longer than 1024 KiB, too long to hold"})
    void aReportThatCannotBeReadEndsInOneLineAndExitTwo(String what, String line, String why) throws Exception {
        Path file = Files.writeString(dir.resolve(what + ".jsonl"), SETUP + line.replace("TOO_LONG",
                "x".repeat(ReportLines.MAX_LINE)) + "\n" + SETUP);
        Path page = dir.resolve("page.html");
        Run run = report("-Xmx64m", file.toString(), "-o", page.toString());
        assertEquals(2, run.exit(), run.stderr());
        assertEquals("orvik report: " + file + " is not an orvik report: " + why + "\n", run.stderr());
        assertFalse(Files.exists(page), "a page of a report that cannot be read");
    }
}
