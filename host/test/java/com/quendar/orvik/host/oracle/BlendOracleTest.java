package com.quendar.orvik.host.oracle;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.quendar.orvik.host.natives.ConfigSizes;
import com.quendar.orvik.host.values.ReadPlan;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/** The oracle of a multisampled config: where an edge crosses a pixel, any blend of grey and green. */
class BlendOracleTest {
    private static final int SUBPIXEL_BITS = 8;
    private static final int FRAME = 37;
    private static final ConfigSizes RGBA8888_MS4 = new ConfigSizes(8, 8, 8, 8, 24, 8, 4);
    private static final ConfigSizes RGB565_MS4 = new ConfigSizes(5, 6, 5, 0, 16, 0, 4);

    /**
     * Each pixel the share of 16x16 points in it the synthetic triangle holds,
     * worked out apart from the oracle's geometry.
     */
    private static double[][] coverage(int width, int height) {
        double[][] covered = new double[height][width];
        int n = 16;
        for (int sy = 0; sy < n; sy++) {
            for (int sx = 0; sx < n; sx++) {
                // The frame's centre test, moved to the point (sx + 1/2, sy + 1/2) / n of each pixel.
                SyntheticFrame at = new SyntheticFrame(width, height, 0, 1, 0.5 - (sx + 0.5) / n, 0.5 - (sy + 0.5) / n);
                for (int y = 0; y < height; y++) {
                    for (int x = 0; x < width; x++) covered[y][x] += at.argb(x, y) / (double) (n * n);
                }
            }
        }
        return covered;
    }

    // Grey and green blended by each pixel's coverage: in 8 bits, or in the config's levels and then expanded.
    private static Pixels blended(Oracle oracle, double[][] covered, boolean inLevels) {
        int grey = oracle.greyColour(FRAME);
        int green = oracle.greenColour();
        ConfigSizes c = oracle.config();
        return Pixels.of(oracle.width(), oracle.height(), (x, y) -> {
            double t = covered[y][x];
            return Argb.of(mix(Argb.red(grey), Argb.red(green), t, inLevels ? c.red() : 8),
                    mix(Argb.green(grey), Argb.green(green), t, inLevels ? c.green() : 8),
                    mix(Argb.blue(grey), Argb.blue(green), t, inLevels ? c.blue() : 8), 255);
        });
    }

    private static int mix(int a, int b, double t, int bits) {
        double v = (a + t * (b - a)) / 255.0;
        return bits == 8 ? (int) Math.round(v * 255) : Levels.read(v, bits);
    }

    private static WrongPixels check(Oracle oracle, Pixels pixels) {
        return oracle.check(FRAME, SyntheticFrame.read(pixels));
    }

    // Where the edges cross pixels far from their centres, a frame blended by coverage passes; the band of centres
    // within epsilon, which a config of one sample gets, rejects it.
    @ParameterizedTest(name = "{0}x{1}, {2}, blended in {3}")
    @CsvSource({"64, 64, rgba8888, 8 bits", "64, 64, rgb565, levels", "64, 64, rgb565, 8 bits", "66, 66, rgba8888, 8 bits",
        "101, 37, rgb565, levels", "37, 101, rgba8888, 8 bits", "480, 800, rgba8888, 8 bits"})
    void aFrameBlendedByCoveragePasses(int width, int height, String config, String blend) {
        ConfigSizes multisampled = config.equals("rgb565") ? RGB565_MS4 : RGBA8888_MS4;
        Oracle oracle = new Oracle(width, height, multisampled, SUBPIXEL_BITS);
        Pixels frame = blended(oracle, coverage(width, height), blend.equals("levels"));
        WrongPixels wrong = check(oracle, frame);
        assertNull(wrong, () -> wrong.describe());
        ConfigSizes oneSample = new ConfigSizes(multisampled.red(), multisampled.green(), multisampled.blue(),
                multisampled.alpha(), 0, 0, 0);
        assertNotNull(check(new Oracle(width, height, oneSample, SUBPIXEL_BITS), frame), "passed with one sample");
    }

    // An edge pixel a blend of the two passes, one off their segment fails, whatever its channels' own range.
    @ParameterizedTest(name = "{0}")
    @CsvSource(delimiter = '|', value = {
        "grey                      | 0xff5e5e5e | true",
        "green                     | 0xff00ff00 | true",
        "halfway                   | 0xff2faf2f | true",
        "a quarter green           | 0xff468646 | true",
        "halfway, green 2 high     | 0xff2fb12f | false",
        "red of one blend, green of another | 0xff46af46 | false",
        "grey but greener          | 0xff5eff5e | false",
        "red                       | 0xffff0000 | false",
        "past green                | 0xff00ff40 | false",
        "transparent halfway       | 0x7f2faf2f | false"})
    void anEdgePixelMayBeOnlyABlend(String what, long colour, boolean passes) {
        Oracle oracle = new Oracle(64, 64, RGBA8888_MS4, SUBPIXEL_BITS);
        assertEquals(Argb.grey(94), oracle.greyColour(FRAME));
        ExpectedFrame expected = oracle.expectedFrame();
        int y = 40;
        int x = expected.insideFrom(y) - 1;
        assertEquals(ExpectedFrame.Kind.EDGE, expected.kind(x, y));
        Pixels right = blended(oracle, coverage(64, 64), false);
        WrongPixels wrong = check(oracle, paint(right, x, y, (int) colour));
        assertEquals(passes, wrong == null, what + ": " + (wrong == null ? "passed" : wrong.describe()));
        if (wrong != null) {
            assertEquals("a blend of green (0,255,0) and grey (94,94,94)", wrong.expected());
            assertEquals(1, wrong.wrong());
        }
    }

    // A pixel the triangle covers none of, or all of, is exact, next to one it covers in part: a blend there is
    // wrong. Rows away from the vertices, where a square is inside when its four corners are, outside when none
    // is; at 61x67 no corner lies on an edge, where the subpixel grid would leave it either way.
    @ParameterizedTest(name = "row {0}")
    @CsvSource({"20", "33", "40", "47"})
    void aPixelNoEdgeCrossesMustBeExact(int y) {
        int w = 61;
        Oracle oracle = new Oracle(w, 67, RGBA8888_MS4, SUBPIXEL_BITS);
        Pixels right = blended(oracle, coverage(w, 67), false);
        int[] corners = new int[w];
        for (int c = 0; c < 4; c++) {
            SyntheticFrame at = new SyntheticFrame(w, 67, 0, 1, 0.5 - c % 2, 0.5 - c / 2);
            for (int x = 0; x < w; x++) corners[x] += at.argb(x, y);
        }
        int outside = 0;
        while (corners[outside + 1] == 0) outside++;
        int inside = outside;
        while (corners[inside] < 4) inside++;
        int insideTo = w - 1;
        while (corners[insideTo] < 4) insideTo--;
        int outsideTo = insideTo;
        while (corners[outsideTo] > 0) outsideTo++;
        for (int x : new int[] {outside, inside, insideTo, outsideTo}) {
            assertEquals(corners[x] == 4 ? ExpectedFrame.Kind.INSIDE : ExpectedFrame.Kind.OUTSIDE,
                    oracle.expectedFrame().kind(x, y), "(" + x + ", " + y + ")");
            WrongPixels wrong = check(oracle, paint(right, x, y, 0xff2faf2f));
            assertNotNull(wrong, "a blend at (" + x + ", " + y + ") passed");
            assertEquals(1, wrong.wrong(), wrong.describe());
        }
    }

    // Samples never resolved leave every edge pixel one colour or the other: the run says so, and a blended one
    // does not.
    @Test
    void edgesThatNeverBlendAreCounted() {
        Oracle oracle = new Oracle(64, 64, RGBA8888_MS4, SUBPIXEL_BITS);
        FrameReads unresolved = new FrameReads(ReadPlan.WHOLE);
        FrameImage centres = SyntheticFrame.read(new SyntheticFrame(64, 64, oracle.greyColour(FRAME), Argb.GREEN, 0, 0));
        assertNull(unresolved.check(oracle, FRAME, 1, centres).wrong());
        long edges = oracle.edgePixels();
        assertTrue(edges > 64, edges + " edge pixels");
        assertEquals("edges: no pixel blended across " + edges + " edge pixels: the config's 4 samples look"
                + " unresolved", unresolved.unblendedEdges());

        FrameReads resolved = new FrameReads(ReadPlan.WHOLE);
        FrameImage frame = SyntheticFrame.read(blended(oracle, coverage(64, 64), false));
        assertNull(resolved.check(oracle, FRAME, 1, frame).wrong());
        assertNull(resolved.unblendedEdges());
        FrameReads oneSample = new FrameReads(ReadPlan.WHOLE);
        oneSample.check(new Oracle(64, 64, new ConfigSizes(8, 8, 8, 8, 24, 8, 0), SUBPIXEL_BITS), FRAME, 1, centres);
        assertNull(oneSample.unblendedEdges());
    }

    private static Pixels paint(Pixels frame, int px, int py, int colour) {
        return Pixels.of(frame.width(), frame.height(), (x, y) -> x == px && y == py ? colour : frame.argb(x, y));
    }
}
