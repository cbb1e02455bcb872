package com.quendar.orvik.host.natives;

import com.quendar.orvik.host.console.Printer;
import com.quendar.orvik.host.surface.PbufferTarget;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assertions.fail;

import com.quendar.orvik.OrvikLib;
import com.quendar.orvik.host.values.Size;
import com.quendar.orvik.host.oracle.Argb;
import com.quendar.orvik.host.oracle.FrameImage;
import com.quendar.orvik.host.oracle.Oracle;
import com.quendar.orvik.host.oracle.Region;
import com.quendar.orvik.host.oracle.FrameReads;
import com.quendar.orvik.host.oracle.WrongPixels;
import com.quendar.orvik.host.values.ReadPlan;
import com.quendar.orvik.host.output.Report;
import com.quendar.orvik.host.output.RunNote;
import com.quendar.orvik.host.run.LogRouter;
import com.quendar.orvik.host.stack.StackUnderTest;
import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.PrintStream;
import java.nio.ByteBuffer;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.EnumSource;

/** liborvikhost.so in this JVM, on the GL stack the test is registered for. */
class NativeHostTest {
    private static final Size SIZE = new Size(64, 96);
    /** The renderer's grey advances once per step in this process, whichever test steps. */
    private static int framesStepped;

    private final PbufferTarget target = PbufferTarget.open(SIZE, null);

    @BeforeAll
    static void onItsStack() {
        StackUnderTest.get();
    }

    @AfterEach
    void close() {
        NativeHost.setLogListener(null);
        target.close();
    }

    private record LogRecord(int priority, String tag, String text) {}

    @Test
    void initsRecordsReachTheListenerInTheOrderTheyWereLogged() {
        List<LogRecord> records = new ArrayList<>();
        NativeHost.setLogListener((p, tag, text) -> records.add(new LogRecord(p, NativeHost.text(tag),
                NativeHost.text(text))));
        OrvikLib.init(SIZE.width(), SIZE.height());

        String[] starts = {"GL Version = ", "GL Vendor = ", "GL Renderer = ", "GL Extensions = ", "setupGraphics(64, 96)",
            "glGetAttribLocation(\"vPosition\") = "};
        assertEquals(starts.length, records.size(), "records: " + records);
        for (int i = 0; i < starts.length; i++) {
            LogRecord r = records.get(i);
            assertTrue(r.text().startsWith(starts[i]), "record " + i + " should start with " + starts[i] + ": " + r);
            assertEquals(new LogRecord(4, "MOXTIL gl_code", r.text()), r, "record " + i);
        }
        assertTrue(records.get(2).text().startsWith("GL Renderer = " + StackUnderTest.get().renderer()),
                "renderer: " + records.get(2));
    }

    // glViewport with a negative size raises GL_INVALID_VALUE, which the
    // renderer logs; the host counts it, prints it and reports it.
    @Test
    void aGlErrorTheLogReceivesIsPrintedCountedAndReported(@TempDir Path dir) throws IOException {
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        Printer printer = new Printer(System.out, new PrintStream(out, true, StandardCharsets.UTF_8), false);
        Path reportFile = dir.resolve("report.jsonl");
        try (Report report = Report.open(reportFile)) {
            LogRouter router = new LogRouter(printer, report, false, RunNote.NONE);
            NativeHost.setLogListener(router);
            OrvikLib.init(-1, -1);
            assertEquals(1, router.glErrors(), "GL errors counted; printed:\n" + out);
        }
        assertTrue(out.toString(StandardCharsets.UTF_8).contains("I/MOXTIL gl_code: after glViewport() glError (0x501)\n"),
                "printed:\n" + out);
        String report = Files.readString(reportFile);
        assertTrue(report.contains("{\"event\":\"gl_error\",\"frame\":0,\"call\":\"glViewport\",\"code\":\"0x501\","
                + "\"name\":\"GL_INVALID_VALUE\"}\n"), "report:\n" + report);
    }

    // The band reads hold the frame's own pixels, top row first, as a whole read does.
    @Test
    void theOracleChecksARealFrameWholeAndByItsBands() {
        OrvikLib.init(SIZE.width(), SIZE.height());
        OrvikLib.step();
        int frame = ++framesStepped;
        Oracle oracle = new Oracle(SIZE.width(), SIZE.height(), target.config(), NativeHost.subpixelBits());
        FrameImage image = FrameImage.read(SIZE.width(), SIZE.height());
        WrongPixels wrong = oracle.check(frame, image);
        assertNull(wrong, () -> wrong.describe());
        assertNotNull(oracle.check(frame + 1, image), "frame " + frame + " passed as frame " + (frame + 1));
        for (int i = 0; i < ReadPlan.FRAMES; i++) {
            for (Region r : FrameReads.regions(ReadPlan.BANDS, SIZE.width(), SIZE.height(), i)) {
                FrameImage band = new FrameImage(SIZE.width(), SIZE.height(), r).read();
                for (int y = r.top(); y <= r.bottom(); y++) {
                    for (int x = r.left(); x <= r.right(); x++) {
                        if (band.argb(x, y) != image.argb(x, y)) {
                            fail("whole frame and band " + r + " differ at (" + x + ", " + y + "): "
                                    + Argb.format(image.argb(x, y)) + " and " + Argb.format(band.argb(x, y)));
                        }
                    }
                }
            }
        }
    }

    // A right frame passes and the same frame checked as another fails, whenever the plan reads it.
    @ParameterizedTest(name = "{0}")
    @EnumSource(ReadPlan.class)
    void frameReadsCheckEveryFrameAndReadEveryPixelWithin8(ReadPlan plan) {
        OrvikLib.init(SIZE.width(), SIZE.height());
        Oracle oracle = new Oracle(SIZE.width(), SIZE.height(), target.config(), NativeHost.subpixelBits());
        FrameReads right = new FrameReads(plan);
        FrameReads wrongFrame = new FrameReads(plan);
        for (int i = 0; i < 120; i++) {
            OrvikLib.step();
            int frame = ++framesStepped;
            FrameReads.Checked checked = right.check(oracle, frame, i + 1, null);
            assertNull(checked.wrong(), () -> checked.wrong().describe());
            FrameReads.Checked off = wrongFrame.check(oracle, frame + 1, i + 1, null);
            assertEquals(off.pixels() > 0, off.wrong() != null, "frame " + frame + " as frame " + (frame + 1));
        }
        assertTrue(right.everyPixelWithinFrames(), "every pixel within 8 frames");
        assertEquals(SIZE.width() * SIZE.height() / ReadPlan.FRAMES, right.pixelsPerFrame(), SIZE.width());
    }

    @Test
    void readPixelsRefusesABufferTooSmall() {
        IllegalArgumentException e = assertThrows(IllegalArgumentException.class,
                () -> NativeHost.readPixels(0, 0, 2, 2, false, ByteBuffer.allocateDirect(4)));
        assertTrue(e.getMessage().contains("2 x 2 x 4 bytes"), e.getMessage());
    }
}
