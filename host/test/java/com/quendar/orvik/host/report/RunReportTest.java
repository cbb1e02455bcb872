package com.quendar.orvik.host.report;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.quendar.orvik.host.schema.Event;
import com.quendar.orvik.host.values.Verdict;
import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.List;
import java.util.function.Function;
import java.util.stream.Collectors;
import java.util.stream.IntStream;
import java.util.zip.GZIPOutputStream;
import javax.xml.parsers.DocumentBuilderFactory;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;
import org.w3c.dom.Document;
import org.w3c.dom.Element;
import org.w3c.dom.NodeList;

/** Reading reports as the host writes them, and keeping what they hold from reaching a page or XML as markup. */
class RunReportTest {
    private static final String SETUP = "{\"event\":\"setup\",\"surface\":\"pbuffer 64x64\",\"width\":64,\"height\":64,"
            + "\"frames\":3,\"verify\":true,\"egl\":{\"vendor\":\"Mesa Project\",\"version\":\"1.5\"},"
            + "\"config\":{\"red\":8,\"green\":8,\"blue\":8,\"alpha\":8,\"depth\":16,\"stencil\":0},"
            + "\"gl\":{\"version\":\"OpenGL ES 3.2\",\"vendor\":\"Mesa\",\"renderer\":%s,\"extensions\":\"GL_A GL_B\"}}";
    private static final String FRAME = "{\"event\":\"frame\",\"frame\":%d,\"ms\":%s,\"verdict\":\"pass\",\"grey\":0.01,"
            + "\"checked\":512}";

    private static final Function<String, String> NO_STACK = renderer -> null;

    @TempDir
    Path dir;

    private Path write(String name, String text) throws IOException {
        return Files.writeString(dir.resolve(name), text, StandardCharsets.UTF_8);
    }

    private static String setup(String rendererJson) {
        return String.format(SETUP, rendererJson) + "\n";
    }

    @ParameterizedTest(name = "{0}")
    @CsvSource(delimiter = '|', value = {
        "empty           | ''                                                 | it is empty",
        "not JSON        | 'PK\u0003\u0004 zip bytes'                          | line 1 is not a JSON object",
        "another format  | '[1, 2, 3]'                                        | line 1 is not a JSON object",
        "no setup first  | '{\"event\":\"frame\",\"frame\":1}'                | its first line is not a setup event",
        "event not named | '{\"event\":{\"setup\":1}}'                       | its first line is not a setup event",
        "setup with no GL| '{\"event\":\"setup\",\"width\":1,\"height\":1}'   | line 1 is a setup event not as orvik writes one"})
    void aFileNotOursIsRefusedWithOneLine(String what, String text, String why) throws IOException {
        Path file = write("x.jsonl", text);
        NotAReportException e = assertThrows(NotAReportException.class, () -> RunReport.read(file));
        assertTrue(e.getMessage().startsWith(file + " is not an orvik report: " + why), e.getMessage());
        assertFalse(e.getMessage().contains("\n"), e.getMessage());
    }

    @Test
    void aLineThatIsNotJsonBeforeTheEndIsNotOurs() throws IOException {
        Path file = write("x.jsonl", setup("\"r\"") + "garbage\n" + String.format(FRAME, 1, "1.0") + "\n");
        NotAReportException e = assertThrows(NotAReportException.class, () -> RunReport.read(file));
        assertTrue(e.getMessage().endsWith("line 2 is not a JSON object"), e.getMessage());
    }

    @Test
    void anEventWithAFieldOfAnotherTypeIsNotOurs() throws IOException {
        Path file = write("x.jsonl", setup("\"r\"") + "{\"event\":\"log\",\"frame\":0,\"priority\":4,\"tag\":[1],"
                + "\"text\":\"t\"}\n");
        NotAReportException e = assertThrows(NotAReportException.class, () -> RunReport.read(file));
        assertTrue(e.getMessage().endsWith("line 2 is an event not as orvik writes one (\"tag\" is not a string)"),
                e.getMessage());
    }

    @Test
    void aKilledRunsReportReadsAsInterruptedWithTheFramesItFinished() throws IOException {
        String cut = String.format(FRAME, 3, "9.0");
        Path file = write("killed.jsonl", setup("\"r\"") + String.format(FRAME, 1, "1.0") + "\n"
                + String.format(FRAME, 2, "3.0") + "\n" + cut.substring(0, cut.length() / 2));
        RunReport run = RunReport.read(file);
        assertEquals(Verdict.INTERRUPTED, run.verdict());
        assertTrue(run.reason().contains("without a summary, in a line cut short"), run.reason());
        assertEquals(2, run.frameCount());
        // From the histogram the run keeps: within its 0.1%.
        assertEquals(3.0, run.percentile(99), 3e-3);
        assertEquals(1.0, run.percentile(50), 1e-3);
        assertEquals(500.0, run.framesPerSecond(), 1e-9); // 2 frames in 4 ms
    }

    // A run that died as it wrote a line may have it twice, once by the parent:
    // the frame counts once, in frames, times and rates.
    @Test
    void aFrameLineWrittenTwiceCountsOnce() throws IOException {
        Path file = write("twice.jsonl", setup("\"r\"") + String.format(FRAME, 1, "1.0") + "\n"
                + String.format(FRAME, 2, "3.0") + "\n" + String.format(FRAME, 2, "3.0") + "\n"
                + "{\"event\":\"summary\",\"frames\":2,\"verdict\":\"crash\",\"reason\":\"CRASH at frame 3\"}\n");
        RunReport run = RunReport.read(file);
        assertEquals(2, run.frameCount());
        assertEquals(1, run.repeatedLines());
        assertEquals(2, run.firstRepeated());
        assertEquals(500.0, run.framesPerSecond(), 1e-9);
    }

    private static byte[] gzip(String text) throws IOException {
        ByteArrayOutputStream bytes = new ByteArrayOutputStream();
        try (GZIPOutputStream gz = new GZIPOutputStream(bytes)) {
            gz.write(text.getBytes(StandardCharsets.UTF_8));
        }
        return bytes.toByteArray();
    }

    // The same faults in a plain file and in gzip: a line not JSON before the
    // end is refused; a file cut inside its last line, or a gzip stream cut
    // anywhere, keeps the whole lines before the cut.
    @ParameterizedTest(name = "{0}, gzip {1}")
    @CsvSource({"malformed line, false", "malformed line, true", "cut in a line, false", "cut in a line, true",
        "gzip data cut, true"})
    void aMalformedOrCutReportReadsAsTheHostWroteIt(String fault, boolean gzip) throws IOException {
        String frames = String.format(FRAME, 1, "1.0") + "\n" + String.format(FRAME, 2, "2.0") + "\n";
        String text = switch (fault) {
            case "malformed line" -> setup("\"r\"") + frames + "{\"event\":\"frame\",\"frame\":3,,}\n" + frames;
            case "cut in a line" -> setup("\"r\"") + frames + String.format(FRAME, 3, "3.0").substring(0, 30);
            default -> setup("\"r\"") + IntStream.rangeClosed(1, 400).mapToObj(n -> String.format(FRAME, n, "1.0") + "\n")
                    .collect(Collectors.joining());
        };
        byte[] bytes = gzip ? gzip(text) : text.getBytes(StandardCharsets.UTF_8);
        if (fault.equals("gzip data cut")) bytes = Arrays.copyOf(bytes, bytes.length * 2 / 3);
        Path file = Files.write(dir.resolve(gzip ? "r.jsonl.gz" : "r.jsonl"), bytes);
        if (fault.equals("malformed line")) {
            NotAReportException e = assertThrows(NotAReportException.class, () -> RunReport.read(file));
            assertEquals(file + " is not an orvik report: line 4 is not a JSON object", e.getMessage());
            return;
        }
        RunReport run = RunReport.read(file);
        assertEquals(Verdict.INTERRUPTED, run.verdict());
        if (fault.equals("cut in a line")) {
            assertEquals(2, run.frameCount());
            assertTrue(run.reason().contains("in a line cut short"), run.reason());
        } else {
            assertTrue(run.frameCount() > 10 && run.frameCount() < 400, run.frameCount() + " frames");
        }
    }

    // Each read fails in words that name the file and what is wrong with it,
    // not the stream's own (an EOFException has no message at all).
    @ParameterizedTest(name = "{0}")
    @CsvSource(delimiter = '|', value = {
        "gzip cut in its header    | is not an orvik report: it ends inside its gzip header",
        "gzip cut in its first line | is not an orvik report: its gzip data ends inside line 1, before the run's"
            + " setup is whole",
        "gzip header corrupt        | is not an orvik report: its gzip header is corrupt (Unsupported compression"
            + " method)",
        "a folder                   | is a folder, not a report"})
    void aFileThatCannotBeReadIsNamedWithWhatIsWrong(String what, String why) throws IOException {
        byte[] bytes = gzip(setup("\"r\"") + String.format(FRAME, 1, "1.0") + "\n");
        Path file = dir.resolve("r.jsonl.gz");
        switch (what) {
            case "gzip cut in its header" -> Files.write(file, Arrays.copyOf(bytes, 5));
            case "gzip cut in its first line" -> Files.write(file, Arrays.copyOf(bytes, bytes.length / 2));
            case "gzip header corrupt" -> {
                bytes[2] = 7; // a compression method gzip does not have
                Files.write(file, bytes);
            }
            default -> Files.createDirectory(file);
        }
        NotAReportException e = assertThrows(NotAReportException.class, () -> RunReport.read(file));
        assertEquals(file + " " + why, e.getMessage());
    }

    @Test
    void gzipDataThatIsCorruptOrALineTooLongToHoldIsOneLine() throws IOException {
        byte[] bytes = gzip(setup("\"r\"") + (String.format(FRAME, 1, "1.0") + "\n").repeat(100));
        for (int i = 40; i < 60; i++) bytes[i] ^= 0x5a;
        Path corrupt = Files.write(dir.resolve("corrupt.gz"), bytes);
        NotAReportException e = assertThrows(NotAReportException.class, () -> RunReport.read(corrupt));
        assertTrue(e.getMessage().startsWith(corrupt + " is not an orvik report: its gzip data is corrupt"),
                e.getMessage());

        Path huge = write("huge.jsonl", setup("\"r\"") + "{\"event\":\"log\",\"text\":\""
                + "x".repeat(ReportLines.MAX_LINE) + "\"}\n");
        e = assertThrows(NotAReportException.class, () -> RunReport.read(huge));
        assertEquals(huge + " is not an orvik report: line 2 is longer than 1024 KiB, too long to hold", e.getMessage());
    }

    // Frame lines as the host writes them are read from their bytes; the
    // same events written otherwise (fields in another order, a frame with
    // no time) go through gson: both must come to the same.
    @Test
    void framesReadFromTheirBytesComeToWhatTheGeneralReadingGives() throws IOException {
        StringBuilder written = new StringBuilder(setup("\"r\""));
        StringBuilder reordered = new StringBuilder(setup("\"r\""));
        for (int n = 1; n <= 3000; n++) {
            String ms = n == 7 ? "null" : Double.toString(0.5 + (n * 7919 % 1000) / 250.0);
            String verdict = n % 3 == 0 ? "unchecked" : n % 500 == 0 ? "fail" : "pass";
            String tail = verdict.equals("unchecked") ? "}" : verdict.equals("fail")
                    ? ",\"grey\":0.5,\"checked\":512,\"wrong\":{\"pixels\":64,\"regions\":1,\"region\":{\"left\":20,"
                            + "\"top\":30,\"right\":27,\"bottom\":37},\"region_pixels\":64,\"x\":20,\"y\":30,"
                            + "\"expected\":\"green (0,255,0)\",\"observed\":\"(255,0,0)\","
                            + "\"text\":\"64 pixels wrong in x 20..27, y 30..37\"}}" : ",\"grey\":0.5,\"checked\":512}";
            written.append("{\"event\":\"frame\",\"frame\":").append(n).append(",\"ms\":").append(ms)
                    .append(",\"verdict\":\"").append(verdict).append('"').append(tail).append('\n');
            reordered.append("{\"frame\":").append(n).append(",\"verdict\":\"").append(verdict)
                    .append("\",\"event\":\"frame\",\"ms\":").append(ms).append(tail).append('\n');
        }
        RunReport fast = RunReport.read(write("written.jsonl", written.toString()));
        RunReport general = RunReport.read(write("reordered.jsonl", reordered.toString()));
        assertEquals(3000, fast.frameCount());
        assertEquals(2000, fast.checkedCount());
        assertEquals(List.of(500, 1000, 2000, 2500), fast.rejectedFrames().stream().map(RunReport.Frame::frame).toList());
        assertEquals("64 pixels wrong in x 20..27, y 30..37", fast.rejectedFrames().get(0).failure().text());
        assertEquals(Plots.frameTimes(general) + Plots.histogram(general), Plots.frameTimes(fast) + Plots.histogram(fast));
        for (int p : new int[] {50, 95, 99}) assertEquals(general.percentile(p), fast.percentile(p));
        assertEquals(general.totalMs(), fast.totalMs());
    }

    @Test
    void theSummaryGivesTheVerdictAndTheTimes() throws IOException {
        Path file = write("r.jsonl", setup("\"r\"") + String.format(FRAME, 1, "1.0") + "\n"
                + "{\"event\":\"summary\",\"frames\":1,\"frames_per_second\":900.0,\"p50_ms\":1.5,\"p95_ms\":1.5,"
                + "\"p99_ms\":1.5,\"gl_errors\":0,\"verdict\":\"interrupted\",\"reason\":\"interrupted by SIGINT\"}\n"
                + "{\"event\":\"from a newer host\"}\n");
        RunReport run = RunReport.read(file);
        assertEquals(Verdict.INTERRUPTED, run.verdict());
        assertEquals("interrupted by SIGINT", run.reason());
        assertEquals(1.5, run.percentile(95));
        assertEquals(900.0, run.framesPerSecond());
    }

    @Test
    void aRunWithAnErrorRecordWhoseOutputFailedIsNeitherPassedNorComplete() throws Exception {
        Path file = write("e.jsonl", setup("\"r\"")
                + "{\"event\":\"log\",\"frame\":0,\"priority\":6,\"letter\":\"E\",\"tag\":\"t\",\"text\":\"Could not create program.\\n\"}\n"
                + String.format(FRAME, 1, "1.0") + "\n"
                + "{\"event\":\"summary\",\"verdict\":\"error\",\"reason\":\"out/frame-0002.png: No space left on device\"}\n");
        List<RunReport> runs = List.of(RunReport.read(file));
        String xml = JunitXml.of(runs, NO_STACK);
        assertTrue(xml.contains("<testcase name=\"error records logged\" classname=\"orvik.r\" time=\"0.000000\">"
                + "<failure message=\"1 record of error priority logged, the first: Could not create program.\""), xml);
        assertTrue(xml.contains("<testcase name=\"run completed\" classname=\"orvik.r\" time=\"0.000000\">"
                + "<error message=\"out/frame-0002.png: No space left on device\""), xml);
        String page = HtmlPage.of(runs);
        assertTrue(page.contains("class=\"banner verdict-error\""), "the banner is not the error verdict's");
        assertTrue(page.contains("<td>E</td>"), "the record's letter is not shown");
    }

    // What the run recorded is the verdict everywhere, whatever its cause: a
    // check that ends the run before any frame, a GL that dies or hangs after
    // frames (a hang is a JUnit error: the GL answered nothing).
    @ParameterizedTest(name = "{0}")
    @CsvSource(delimiter = '|', value = {
        "stack check before any frame | 0 | fail    | FAIL    | failure | GL_RENDERER \"llvmpipe\" is not stack zink's, which starts \"zink\" (--gl)",
        "GL died after frames         | 3 | crash   | CRASH   | failure | CRASH at frame 4: the vtest server went away",
        "GL hung after frames         | 3 | timeout | TIMEOUT | error   | TIMEOUT at frame 4: eglSwapBuffers did not return within 60 s (--timeout 60)"})
    void aRecordedFailureFailsThePageAndTheXml(String what, int frames, String word, String banner, String kind,
            String reason) throws Exception {
        StringBuilder text = new StringBuilder(setup("\"llvmpipe\""));
        for (int f = 1; f <= frames; f++) text.append(String.format(FRAME, f, "1.0")).append('\n');
        text.append("{\"event\":\"summary\",\"verdict\":\"").append(word).append("\",\"reason\":\"")
                .append(reason.replace("\"", "\\\"")).append("\"}\n");
        RunReport run = RunReport.read(write("r.jsonl", text.toString()));
        assertTrue(run.verdict().failed(), run.verdict().word());

        String xml = JunitXml.of(List.of(run), NO_STACK);
        assertTrue(xml.contains("<testsuites name=\"orvik\" tests=") && !xml.contains(kind + "s=\"0\""), xml);
        assertTrue(xml.contains("<testcase name=\"verdict\" classname=\"orvik.llvmpipe\" time=\"0.000000\">"
                + "<" + kind + " message=\"" + reason.replace("\"", "&quot;") + "\""), xml);
        String page = HtmlPage.of(List.of(run));
        assertTrue(page.contains("<header class=\"banner verdict-" + word + "\"><h1 class=\"verdict\">" + banner + "</h1>"),
                "the banner is not " + banner);
        // Beside a passing run, the comparison takes the worse verdict.
        RunReport passed = RunReport.read(write("p.jsonl", setup("\"llvmpipe\"") + String.format(FRAME, 1, "1.0") + "\n"
                + "{\"event\":\"summary\",\"verdict\":\"pass\",\"reason\":\"PASS\"}\n"));
        assertTrue(HtmlPage.of(List.of(passed, run)).contains("<header class=\"banner verdict-" + word + "\"><h1"),
                "the comparison is not " + banner);
    }

    // A dashboard splits the classname at its last dot: what follows is the stack, whether the run was asked
    // for it (whatever its GL), its renderer is one of the table's, or it is neither.
    @ParameterizedTest(name = "{0}")
    @CsvSource(delimiter = '|', value = {
        "--gl zink             | zink | 'llvmpipe (LLVM 15.0.6, 256 bits)'                | orvik.zink",
        "a stack's renderer    |      | 'llvmpipe (LLVM 15.0.6, 256 bits)'                | orvik.llvmpipe",
        "a stack not its GL    |      | 'zink (SwiftShader Device (Subzero) (0x0000C0DE))' | orvik.swiftshader",
        "a GL of no stack      |      | 'Mesa Intel(R) UHD Graphics 620 (KBL GT2)'        | orvik.Mesa_Intel_UHD_Graphics_620",
        "dots and punctuation  |      | 'V3D 4.2; build: RELEASE'                         | orvik.V3D_4_2_build_RELEASE",
        "nothing but brackets  |      | '(none)'                                          | orvik.unknown"})
    void everyCaseIsOfTheClassOfItsStack(String what, String stack, String renderer, String className)
            throws Exception {
        String setup = setup("\"" + renderer + "\"");
        if (stack != null) {
            setup = setup.replace("{\"event\":\"setup\",", "{\"event\":\"setup\",\"stack\":\"" + stack + "\",");
        }
        RunReport run = RunReport.read(write("c.jsonl", setup + String.format(FRAME, 1, "1.0") + "\n"));
        Function<String, String> stacks = r -> r.startsWith("llvmpipe") ? "llvmpipe"
                : r.startsWith("zink (SwiftShader") ? "swiftshader" : null;
        String xml = JunitXml.of(List.of(run), stacks);
        Document parsed = DocumentBuilderFactory.newInstance().newDocumentBuilder()
                .parse(new ByteArrayInputStream(xml.getBytes(StandardCharsets.UTF_8)));
        NodeList cases = parsed.getElementsByTagName("testcase");
        assertTrue(cases.getLength() > 2, xml);
        for (int i = 0; i < cases.getLength(); i++) {
            assertEquals(className, ((Element) cases.item(i)).getAttribute("classname"), xml);
        }
    }

    @Test
    void eachLifecycleEventIsACaseThatFailsWhenMoreThanOneProgramIsLeft() throws Exception {
        String event = "{\"event\":\"lifecycle\",\"kind\":\"%s\",\"position\":%d,\"frame\":%d,\"width\":64,"
                + "\"height\":32,\"deleted_program\":3,\"programs\":%d,\"shaders\":2,\"rss_kb\":70000,\"ms\":1.5}\n";
        Path file = write("lifecycle.jsonl", setup("\"r\"") + String.format(FRAME, 1, "1.0") + "\n"
                + String.format(event, "rotate", 1, 2, 1) + String.format(FRAME, 2, "1.0") + "\n"
                + String.format(event, "surface", 2, 3, 2) + String.format(FRAME, 3, "1.0") + "\n");
        RunReport run = RunReport.read(file);
        assertEquals(List.of(new RunReport.Mark(2, Event.LIFECYCLE, "rotate 64x32", null),
                new RunReport.Mark(3, Event.LIFECYCLE, "surface 64x32", "2 GL programs alive after it, not one")), run.marks());
        String xml = JunitXml.of(List.of(run), NO_STACK);
        assertTrue(xml.contains("<testcase name=\"lifecycle at frame 2: rotate 64x32\" classname=\"orvik.r\" time=\"0.000000\">"
                + "</testcase>"), xml);
        assertTrue(xml.contains("<testcase name=\"lifecycle at frame 3: surface 64x32\" classname=\"orvik.r\" time=\"0.000000\">"
                + "<failure message=\"2 GL programs alive after it, not one\""), xml);
        assertTrue(Plots.frameTimes(run).contains(">surface 64x32</text>"), "the event is not labelled on the plot");
    }

    // A kept pause is named with what held its context; a resume that found another context fails its case.
    @Test
    void aKeptPauseIsMarkedWithWhatHeldItAndAResumeInAnotherContextFails() throws Exception {
        String pause = "{\"event\":\"lifecycle\",\"kind\":\"pause=keep\",\"position\":1,\"frame\":2,"
                + "\"deleted_program\":0,\"programs\":1,\"shaders\":2,\"rss_kb\":70000,\"ms\":0.5,"
                + "\"held_by\":\"surfaceless\"}\n";
        String resume = "{\"event\":\"lifecycle\",\"kind\":\"resume\",\"position\":2,\"frame\":4,\"width\":64,"
                + "\"height\":32,\"deleted_program\":0,\"programs\":1,\"shaders\":2,\"rss_kb\":70000,\"ms\":1.5,"
                + "\"context_kept\":false}\n";
        Path file = write("kept.jsonl", setup("\"r\"") + String.format(FRAME, 1, "1.0") + "\n" + pause + resume
                + String.format(FRAME, 4, "1.0") + "\n");
        RunReport run = RunReport.read(file);
        assertEquals(List.of(new RunReport.Mark(2, Event.LIFECYCLE, "pause=keep surfaceless", null),
                new RunReport.Mark(4, Event.LIFECYCLE, "resume 64x32", "not the context kept at the pause before it")),
                run.marks());
        String xml = JunitXml.of(List.of(run), NO_STACK);
        assertTrue(xml.contains("<testcase name=\"lifecycle at frame 2: pause=keep surfaceless\" classname=\"orvik.r\""
                + " time=\"0.000000\"></testcase>"), xml);
        assertTrue(xml.contains("<testcase name=\"lifecycle at frame 4: resume 64x32\" classname=\"orvik.r\""
                + " time=\"0.000000\"><failure message=\"not the context kept at the pause before it\""), xml);
        assertTrue(Plots.frameTimes(run).contains(">pause=keep surfaceless</text>"), "the pause is not labelled");
    }

    @Test
    void whatTheReportHoldsIsTextInThePageAndTheXml() throws Exception {
        String renderer = "<script>alert(1)</script>\u0001";
        String log = "{\"event\":\"log\",\"frame\":0,\"priority\":6,\"tag\":\"t<b>\",\"text\":"
                + "\"</td><img src=x onerror=alert(1)>\\u001b[31m\\ud800\"}\n";
        Path file = write("hostile.jsonl", setup("\"<script>alert(1)</script>\\u0001\"") + log
                + String.format(FRAME, 1, "1.0") + "\n");
        List<RunReport> runs = List.of(RunReport.read(file));
        assertEquals(renderer, runs.get(0).setup().glRenderer());

        String page = HtmlPage.of(runs);
        assertFalse(page.contains("<script"), "a GL string became a script");
        assertFalse(page.contains("<img src=x"), "a log record became markup");
        assertFalse(page.contains("<b>"), "a tag became markup");
        assertTrue(page.contains("&lt;script&gt;alert(1)&lt;/script&gt;\\x01"), "the renderer is not shown as text");
        assertTrue(page.contains("\\x1b[31m\\xd800"), "control characters and a lone surrogate are not shown");

        String xml = JunitXml.of(runs, NO_STACK);
        Document parsed = DocumentBuilderFactory.newInstance().newDocumentBuilder()
                .parse(new ByteArrayInputStream(xml.getBytes(StandardCharsets.UTF_8)));
        assertTrue(parsed.getDocumentElement().getTextContent().contains("</td><img src=x onerror=alert(1)>\\x1b"),
                "the log record is not kept as text in the XML");
    }
}
