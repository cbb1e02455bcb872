package com.quendar.orvik.host.output;

import com.quendar.orvik.host.console.Printer;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.google.gson.JsonObject;
import com.google.gson.JsonParser;
import com.quendar.orvik.host.natives.ConfigSizes;
import com.quendar.orvik.host.natives.GlStrings;
import com.quendar.orvik.host.oracle.Region;
import com.quendar.orvik.host.oracle.Oracle;
import com.quendar.orvik.host.oracle.WrongPixels;
import com.quendar.orvik.host.report.RunReport;
import com.quendar.orvik.host.run.LogRouter;
import com.quendar.orvik.host.values.Verdict;
import java.io.ByteArrayOutputStream;
import java.io.EOFException;
import java.io.IOException;
import java.io.PrintStream;
import java.nio.channels.FileChannel;
import java.nio.channels.FileLock;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardOpenOption;
import java.util.List;
import java.util.zip.GZIPInputStream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/** The report file: lines a JSON reader takes whatever the log and the GL put in them, and whole ones only. */
class ReportTest {
    @TempDir
    Path dir;

    // A record as the platform log hands it over: bytes, here with control
    // characters, quotes and bytes that are not UTF-8 (a lone continuation
    // byte, a cut two-byte sequence, 0xff).
    @Test
    void aLogRecordWithControlCharactersAndInvalidUtf8IsOneLineThatParsesBack() throws IOException {
        byte[] text = {'a', 0x01, 0x1b, '[', '3', '1', 'm', '"', '\\', '\t', '\r', 0x7f, (byte) 0x80, 'b', (byte) 0xc3,
            (byte) 0xff, '\n'};
        byte[] tag = {'t', 0x00, 'g'};
        Path file = dir.resolve("report.jsonl");
        ByteArrayOutputStream printed = new ByteArrayOutputStream();
        PrintStream print = new PrintStream(printed, true, StandardCharsets.UTF_8);
        try (Report report = Report.open(file)) {
            new LogRouter(new Printer(print, print, false), report, true, RunNote.NONE).record(4, tag, text);
        }
        List<String> lines = Files.readAllLines(file, StandardCharsets.UTF_8);
        assertEquals(1, lines.size(), "one line for the record:\n" + lines);
        assertFalse(lines.get(0).chars().anyMatch(c -> c < 0x20), "a raw control character in " + lines.get(0));
        JsonObject event = JsonParser.parseString(lines.get(0)).getAsJsonObject();
        assertEquals("t\u0000g", event.get("tag").getAsString());
        assertEquals("a\u0001\u001b[31m\"\\\t\r\u007f\ufffdb\ufffd\ufffd\n", event.get("text").getAsString(),
                "each byte that is not UTF-8 becomes U+FFFD, the rest is kept");
    }

    @Test
    void aReportThatCannotBeWrittenFailsNamingItAndTheSystemsReason() throws IOException {
        try (Report full = Report.open(Path.of("/dev/full"))) {
            WriteFailedException e = assertThrows(WriteFailedException.class, () -> full.log(0, 4, 'I', "tag", "text"));
            assertEquals("cannot write /dev/full: No space left on device", e.getMessage());
        }
    }

    // Runs at once may all report to a device: it keeps no lines to interleave.
    @Test
    void aDeviceAnotherRunHoldsIsStillWritten() throws IOException {
        try (FileChannel other = FileChannel.open(Path.of("/dev/null"), StandardOpenOption.WRITE)) {
            FileLock held = other.lock();
            try (Report report = Report.open(Path.of("/dev/null"))) {
                report.log(0, 4, 'I', "tag", "text");
            }
            held.release();
        }
    }

    // A run killed at any moment leaves a .gz whose data inflates to whole
    // lines: each is flushed as it is written. Closed, the file is whole gzip.
    @Test
    void aGzipReportReadsUpToItsLastLineBeforeItIsClosedAndIsWholeAfter() throws IOException {
        Path file = dir.resolve("report.jsonl.gz");
        Report report = Report.open(file);
        report.setup(null, "pbuffer 64x64", 64, 64, 2000, false, null, List.of("orvik"), "Mesa", "1.5",
                new ConfigSizes(8, 8, 8, 8, 16, 0, 0), new GlStrings("OpenGL ES 3.2", "Mesa", "llvmpipe", "GL_A"));
        for (int n = 1; n <= 2000; n++) report.frame(n, n, 1_000_000L + n, false, null, 0, null);
        assertEquals(2001, inflatedLines(file, false), "lines before the close");
        assertEquals(2000, RunReport.read(file).frameCount());
        report.close();
        assertEquals(2001, inflatedLines(file, true), "lines after the close");
        // Each line flushed keeps the dictionary of the ones before: many times smaller than the text.
        assertTrue(Files.size(file) * 4 < 2000 * 80, "a gzip report of " + Files.size(file) + " bytes");
    }

    // What a run killed mid-line leaves, plain, and gzip never closed: the
    // summary the parent adds follows the last whole line, every frame's
    // line is there once, and a gzip report is whole gzip after.
    @Test
    void aSummaryAddedForARunThatDiedFollowsItsLastWholeLine() throws IOException {
        for (String name : List.of("report.jsonl", "report.jsonl.gz")) {
            Path file = dir.resolve(name);
            Report report = Report.open(file);
            report.setup(null, "pbuffer 64x64", 64, 64, 20, false, null, List.of("orvik"), "Mesa", "1.5",
                    new ConfigSizes(8, 8, 8, 8, 16, 0, 0), new GlStrings("OpenGL ES 3.2", "Mesa", "llvmpipe", "GL_A"));
            for (int n = 1; n <= 10; n++) report.frame(n, n, 1_000_000L, false, null, 0, null);
            if (!name.endsWith(".gz")) Files.writeString(file, "{\"event\":\"fra", StandardOpenOption.APPEND);
            Report.appendSummary(file, Verdict.CRASH, "CRASH at frame 11: the process ended by SIGABRT", null);
            RunReport run = RunReport.read(file);
            assertEquals(10, run.frameCount(), name);
            assertEquals(Verdict.CRASH, run.verdict(), name);
            assertEquals("CRASH at frame 11: the process ended by SIGABRT", run.reason(), name);
            if (name.endsWith(".gz")) assertEquals(12, inflatedLines(file, true));
            else assertEquals(12, Files.readAllLines(file).size());
        }
    }

    // A frame that passed or was not checked has a line built by hand, the
    // others go through gson: each is compact JSON as gson writes it, with the
    // figures given, and the report reads back the same.
    @Test
    void everyKindOfFrameLineIsJsonAsGsonWritesItAndReadsBack() throws IOException {
        WrongPixels wrong = new WrongPixels(8, 70, 2, new Region(20, 30, 8, 8), 64, 20, 30, "green (0,255,0)",
                0xffff0000);
        long[] nanos = {1, 999_999, 1_000_000, 123_456_789, 60_000_000_000L};
        Path file = dir.resolve("report.jsonl");
        try (Report report = Report.open(file)) {
            report.setup(null, "pbuffer 64x64", 64, 64, 8, true, null, List.of("orvik"), "Mesa", "1.5",
                    new ConfigSizes(8, 8, 8, 8, 16, 0, 0), new GlStrings("OpenGL ES 3.2", "Mesa", "llvmpipe", "GL_A"));
            for (int n = 1; n <= nanos.length; n++) report.frame(n, n, nanos[n - 1], true, null, 512, null);
            report.frame(6, 6, 2_500_000, false, null, 0, null);
            report.frame(7, 7, 2_500_000, true, "drawn for 64x64 on a surface of 32x32", 0, null);
            report.frame(8, 108, 2_500_000, true, null, 4096, wrong);
        }
        List<String> all = Files.readAllLines(file, StandardCharsets.UTF_8);
        List<String> lines = all.subList(1, all.size());
        assertEquals(8, lines.size());
        for (String line : lines) assertEquals(JsonParser.parseString(line).toString(), line, "not as gson writes it");
        for (int n = 1; n <= nanos.length; n++) {
            JsonObject frame = JsonParser.parseString(lines.get(n - 1)).getAsJsonObject();
            assertEquals(nanos[n - 1] / 1e6, frame.get("ms").getAsDouble(), 0, lines.get(n - 1));
            assertEquals(Oracle.grey(n), frame.get("grey").getAsFloat(), 0, lines.get(n - 1));
            assertEquals("pass", frame.get("verdict").getAsString());
        }
        // The grey as the float it is (0.03), not widened to a double (0.029999999329447746).
        assertEquals("{\"event\":\"frame\",\"frame\":3,\"ms\":1.0,\"verdict\":\"pass\",\"grey\":0.03,\"checked\":512}",
                lines.get(2));
        assertEquals("{\"event\":\"frame\",\"frame\":6,\"ms\":2.5,\"verdict\":\"unchecked\"}", lines.get(5));
        assertEquals(Oracle.grey(108), JsonParser.parseString(lines.get(7)).getAsJsonObject().get("grey").getAsFloat());
        RunReport run = RunReport.read(file);
        assertEquals(8, run.frameCount());
        RunReport.Failure failure = run.rejectedFrames().get(0).failure();
        assertEquals(new RunReport.Failure(wrong.describe(), 70, 20, 30, 27, 37, 64, 20, 30, "green (0,255,0)",
                "(255,0,0)"), failure);
        double totalMs = 3 * 2.5;
        for (long n : nanos) totalMs += n / 1e6;
        assertEquals(8 / totalMs * 1000, run.framesPerSecond(), 1e-9);
    }

    // Lines of the gzip file; whole: its end is as gzip ends a file, not cut short.
    private static int inflatedLines(Path file, boolean whole) throws IOException {
        ByteArrayOutputStream text = new ByteArrayOutputStream();
        try (GZIPInputStream in = new GZIPInputStream(Files.newInputStream(file))) {
            in.transferTo(text);
            assertTrue(whole, "the gzip data ended as a closed file's does");
        } catch (EOFException e) {
            assertFalse(whole, "the closed file is cut short: " + e.getMessage());
        }
        String lines = text.toString(StandardCharsets.UTF_8);
        assertTrue(lines.endsWith("\n"), "the inflated data ends inside a line");
        return lines.split("\n").length;
    }
}
