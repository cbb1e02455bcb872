package com.quendar.orvik.host.schema;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertThrows;

import com.google.gson.JsonObject;
import com.google.gson.JsonParser;
import com.quendar.orvik.host.schema.ReportEvent.Frame;
import com.quendar.orvik.host.schema.ReportEvent.Summary;
import com.quendar.orvik.host.values.Verdict;
import java.nio.charset.StandardCharsets;
import java.util.List;
import java.util.Map;
import java.util.stream.Stream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.CsvSource;
import org.junit.jupiter.params.provider.MethodSource;

/** The report's records as gson writes them, FrameLine's lines against them, and reading them back. */
class ReportJsonTest {
    private static JsonObject parse(String line) {
        return JsonParser.parseString(line).getAsJsonObject();
    }

    // The fields a frame line has, at their edges: the first frame, the
    // largest FrameLine reads, times tiny and huge (in exponent form), the
    // grey's float, nothing checked and the most pixels.
    static Stream<Arguments> plainFrames() {
        return Stream.of(
                Arguments.of(1, 1 / 1e6, true, 0.01f, 4096),
                Arguments.of(0, 0.0, false, 0f, 0),
                Arguments.of(999_999_999, 60_000_000_000L / 1e6, true, 0.03f, Integer.MAX_VALUE),
                Arguments.of(101, 123_456_789 / 1e6, true, 0f, 0),
                Arguments.of(7, 1e-7, false, 0f, 0),
                Arguments.of(2, 0.999999, true, 1f, 1));
    }

    @ParameterizedTest(name = "frame {0}, {1} ms, passed {2}")
    @MethodSource("plainFrames")
    void aFrameLineIsWhatGsonWritesOfItsRecordAndReadsBackAsIt(int frame, double ms, boolean passed, float grey,
            int checked) {
        Frame record = passed ? new Frame(frame, ms, Verdict.PASS, null, grey, checked, null)
                : new Frame(frame, ms, Verdict.UNCHECKED, null, null, null, null);
        String line = FrameLine.write(new StringBuilder("left over"), frame, ms, passed, grey, checked).toString();
        assertEquals(ReportJson.line(record) + "\n", line);
        assertEquals(ReportJson.gson().toJson(record) + "\n", line, "through a Gson");
        byte[] bytes = ("x" + line).getBytes(StandardCharsets.US_ASCII);
        assertEquals(record, FrameLine.read(bytes, 1, bytes.length - 2));
        assertEquals(passed ? new Frame(frame, ms, Verdict.PASS, null, null, checked, null) : record,
                FrameLine.read(bytes, 1, bytes.length - 2, false), "without the grey");
        assertEquals(record, ReportJson.read(parse(line), Frame.class));
    }

    // Frames with more to say go through gson both ways; FrameLine leaves them alone.
    @Test
    void aFrameWithAReasonOrWhatWasWrongIsLeftToTheGeneralReading() {
        List<Frame> frames = List.of(
                new Frame(3, 2.5, Verdict.UNCHECKED, "drawn for 64x64 on a surface of 32x32", null, null, null),
                new Frame(8, 1e9, Verdict.FAIL, null, 0.08f, 4096, new ReportEvent.Wrong(70, 2,
                        new ReportEvent.Region(20, 30, 27, 37), 64, 20, 30, "green (0,255,0)", "(255,0,0)",
                        "70 pixels wrong in 2 regions")));
        for (Frame frame : frames) {
            String line = ReportJson.line(frame);
            assertEquals(parse(line).toString(), line, "not compact JSON");
            assertEquals(frame, ReportJson.read(parse(line), Frame.class));
            byte[] bytes = line.getBytes(StandardCharsets.UTF_8);
            assertNull(FrameLine.read(bytes, 0, bytes.length), line);
        }
    }

    // A summary with figures that are not finite, one without figures, and
    // --expect's reason: null written, or the field left out.
    @ParameterizedTest(name = "{0}")
    @CsvSource(delimiter = '|', value = {
        "figures not finite | {\"event\":\"summary\",\"frames\":0,\"seconds\":0.0,\"frames_per_second\":null,"
            + "\"p50_ms\":null,\"p95_ms\":null,\"p99_ms\":null,\"cpu_ms_per_frame\":null,\"gl_thread_cpu_ms_per_frame\":null,"
            + "\"error_records\":0,\"gl_errors\":0,\"verdict\":\"fail\",\"reason\":null}",
        "no figures         | {\"event\":\"summary\",\"frames\":3,\"verdict\":\"crash\",\"reason\":\"CRASH\"}",
        "expected, no why   | {\"event\":\"summary\",\"frames\":3,\"verdict\":\"crash\",\"reason\":\"CRASH\","
            + "\"expected\":\"crash\",\"expected_reason\":null,\"earlier_tries\":[\"crash at frame 10\"]}"})
    void aSummaryLeavesOutWhatItHasNotAndWritesNullForWhatItCannotSay(String what, String line) {
        Summary summary = switch (what) {
            case "figures not finite" -> new Summary(0, 0.0, Double.NaN, Double.NaN, Double.POSITIVE_INFINITY,
                    Double.NaN, Double.NaN, Double.NaN, 0, 0, Verdict.FAIL, null, null, null, null, null, null);
            case "no figures" -> new Summary(3, null, null, null, null, null, null, null, null, null, Verdict.CRASH,
                    "CRASH", null, null, null, null, null);
            default -> new Summary(3, null, null, null, null, null, null, null, null, null, Verdict.CRASH, "CRASH",
                    null, "crash", null, List.of("crash at frame 10"), null);
        };
        assertEquals(line, ReportJson.line(summary));
    }

    // One of each event, every field set: written, then read back the same.
    @Test
    void everyEventReadsBackAsWritten() {
        Map<Event, ReportEvent> samples = Map.of(
                Event.SETUP, new ReportEvent.Setup("zink", "pbuffer 64x64", 64, 64, 10, true, "llvmpipe",
                        List.of("orvik", "--gl", "zink"), new ReportEvent.Egl("Mesa", "1.5"),
                        new ReportEvent.Config(8, 8, 8, 0, 24, 8, 4),
                        new ReportEvent.Gl("OpenGL ES 3.2", "Mesa", "zink <b>", "GL_A GL_B")),
                Event.LOG, new ReportEvent.Log(0, 6, "E", "t\u0000g", "a\u001b\"\\\n\u2028"),
                Event.GL_ERROR, new ReportEvent.GlError(4, "glDrawArrays", "0x502", "GL_INVALID_OPERATION"),
                Event.FRAME, new Frame(1, 0.5, Verdict.UNCHECKED, null, null, null, null),
                Event.PNG, new ReportEvent.Png(50, "/out/frame-0050.png"),
                Event.REJECTED_FRAME, new ReportEvent.RejectedFrame(8, "/o.png", "/e.png", "/d.png"),
                Event.RESIZE, new ReportEvent.Resize(9, 800, 480),
                Event.LIFECYCLE, new ReportEvent.Lifecycle("resume", 1, 2, 64, 32, 3, 1, 2, 70_000L, 1.5,
                        "surfaceless", true),
                Event.SUMMARY, new Summary(20, 1.0, 20.0, 1.0, 2.0, 3.0, 0.5, 0.25, 1, 2, Verdict.PASS, "PASS",
                        "bands", "crash", "the driver aborts", List.of("crash at frame 10"),
                        new ReportEvent.LifecycleTotals(4, 1, 2, 60_000, 61_000, 2, 3.5, 12.5, 1, 2.5, "pbuffer 1x1",
                                false)));
        assertEquals(Event.values().length, samples.size());
        for (Event event : Event.values()) {
            ReportEvent sample = samples.get(event);
            assertEquals(event, Event.of(sample));
            String line = ReportJson.line(sample);
            assertEquals(event.word(), parse(line).get(Event.FIELD).getAsString(), line);
            assertEquals(sample, ReportJson.read(parse(line), event.type()), line);
        }
    }

    // What a line that is not as the host writes it is refused for: the field, and what is wrong with it.
    @ParameterizedTest(name = "{1}")
    @CsvSource(delimiter = '|', value = {
        "log     | no \"priority\"                          | {\"frame\":0,\"tag\":\"t\"}",
        "log     | \"tag\" is not a string                  | {\"frame\":0,\"priority\":4,\"tag\":[1]}",
        "frame   | \"verdict\" is ok, no verdict of orvik's | {\"frame\":1,\"verdict\":\"ok\"}",
        "frame   | \"verdict\" is null, no verdict of orvik's | {\"frame\":1}",
        "setup   | no \"egl\" object                        | {\"width\":1,\"height\":1}",
        "frame   | no \"region\" object                     | {\"frame\":1,\"verdict\":\"fail\",\"wrong\":{\"pixels\":1}}"})
    void aLineNotAsTheHostWritesItIsRefusedNamingTheField(String event, String why, String line) {
        IllegalArgumentException e = assertThrows(IllegalArgumentException.class,
                () -> ReportJson.read(parse(line), Event.of(event).type()));
        assertEquals(why, e.getMessage());
    }

    // What an older host or a hand leaves out reads as absent; what a newer host adds is skipped.
    @Test
    void fieldsMissingOrUnknownReadAsNothing() {
        assertEquals(new Frame(4, null, Verdict.PASS, null, null, null, null),
                ReportJson.read(parse("{\"frame\":4,\"verdict\":\"pass\",\"wrong\":3,\"newer\":{}}"), Frame.class));
    }
}
