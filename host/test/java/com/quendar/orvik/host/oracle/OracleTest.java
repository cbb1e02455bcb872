package com.quendar.orvik.host.oracle;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;
import com.quendar.orvik.host.output.FailureImages;

import com.quendar.orvik.host.natives.ConfigSizes;
import java.awt.image.BufferedImage;
import java.io.IOException;
import java.nio.file.Path;
import java.util.List;
import java.util.stream.Collectors;
import javax.imageio.ImageIO;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

class OracleTest {
    private static final int W = 480;
    private static final int H = 800;
    private static final ConfigSizes RGBA8888 = new ConfigSizes(8, 8, 8, 8, 16, 0);

    private final Oracle oracle = new Oracle(W, H, RGBA8888);

    // A double-precision sum would pass 1.0 at frame 100 and clear it to black.
    @ParameterizedTest(name = "frame {0} clears to {1}, read back as {2}")
    @CsvSource({"1, 0.01, 3", "2, 0.02, 5", "100, 0.99999934, 255", "101, 0.0, 0", "102, 0.01, 3", "202, 0.0, 0"})
    void greyIsTheSinglePrecisionSumAndWrapsAfter100Frames(int frame, float grey, int level) {
        assertEquals(grey, Oracle.grey(frame), "grey of frame " + frame);
        assertEquals(level, Oracle.greyLevel(frame), "8-bit grey of frame " + frame);
    }

    @ParameterizedTest(name = "frame {0} on grey {1}")
    @CsvSource({"1, 3", "37, 94", "100, 255", "101, 0", "102, 3", "202, 0"})
    void aRightFramePasses(int frame, int level) {
        assertEquals(List.of(), descriptions(oracle.check(frame, new SyntheticFrame(W, H, level))));
    }

    @ParameterizedTest(name = "grey off by {0}: passes {1}")
    @CsvSource({"-1, true", "1, true", "-2, false", "2, false"})
    void theBackgroundMayBeOffByOneStep(int offBy, boolean passes) {
        List<Mismatch> mismatches = oracle.check(37, new SyntheticFrame(W, H, 94 + offBy));
        assertEquals(passes, mismatches.isEmpty(), String.join("\n", descriptions(mismatches)));
    }

    // 0.012 is 3 steps of 8 bits; one below or above the frame's grey is within its tolerance.
    @Test
    void aWrongGreyIsRejectedAtEveryBackgroundProbe() {
        List<Mismatch> mismatches = oracle.check(37, new SyntheticFrame(W, H, 97));
        long background = oracle.probes().stream().filter(p -> !p.inTriangle()).count();
        assertEquals(background, mismatches.size(), String.join("\n", descriptions(mismatches)));
        assertEquals("frame 37, background, left of the triangle at (2, 599): expected (94, 94, 94, 255) observed"
                + " (97, 97, 97, 255), tolerance 1", mismatches.get(0).describe());
    }

    // What a frame that was not drawn shows: the one before it, whose grey is 2 or 3 steps away, or white.
    @Test
    void theFrameBeforeIsRejectedAsEveryFrameOfTwoCycles() {
        for (int frame = 2; frame <= 2 * Oracle.CYCLE + 1; frame++) {
            SyntheticFrame before = new SyntheticFrame(W, H, Oracle.greyLevel(frame - 1));
            assertFalse(oracle.check(frame, before).isEmpty(), "frame " + (frame - 1) + " passed as frame " + frame);
        }
    }

    @ParameterizedTest(name = "triangle {0}, background {1}")
    @CsvSource({"0xff00fc00, 0xff5e5e5e, inside", "0xff03ff00, 0xff5e5e5e, inside", "0xff00ff00, 0xff5e5e62, outside",
        "0xff00ff00, 0xfc5e5e5e, outside"})
    void aWrongColourInsideOrOutsideIsRejectedThere(long triangle, long background, String where) {
        List<Mismatch> mismatches = oracle.check(37, new SyntheticFrame(W, H, (int) background, (int) triangle, 0, 0));
        assertFalse(mismatches.isEmpty(), "passed");
        for (Mismatch m : mismatches) assertEquals(where.equals("inside"), m.probe().inTriangle(), m.describe());
    }

    // At these sizes one read of a few rows holds every probe, and a shift of 2
    // pixels in any of 8 directions is rejected (and leaves the background
    // probes alone, but in the smallest frames); a frame more than three times
    // as wide as high is where this ends.
    @ParameterizedTest(name = "{0}x{1}")
    @CsvSource({"480, 800", "800, 480", "64, 64", "16, 16", "17, 23", "200, 120", "333, 517", "1280, 400",
        "720, 1280"})
    void oneBandOfRowsHoldsTheProbesAndAShiftOf2PixelsIsRejected(int width, int height) {
        Oracle sized = new Oracle(width, height, RGBA8888);
        Region band = sized.band();
        assertTrue(band.height() <= 3, "band " + band);
        for (Probe p : sized.probes()) assertTrue(band.holds(p.x(), p.y()), p + " outside " + band);
        assertEquals(List.of(), descriptions(sized.check(37, new SyntheticFrame(width, height, 94))));
        int[][] directions = {{2, 0}, {-2, 0}, {0, 2}, {0, -2}, {2, 2}, {2, -2}, {-2, 2}, {-2, -2}};
        for (int[] d : directions) {
            List<Mismatch> mismatches = sized.check(37, new SyntheticFrame(width, height, 94, d[0], d[1]));
            assertFalse(mismatches.isEmpty(), "a triangle shifted by (" + d[0] + ", " + d[1] + ") passed");
            for (Mismatch m : mismatches) {
                assertFalse(width >= 64 && m.probe().name().startsWith("background"), "the background moved: "
                        + m.describe());
            }
        }
    }

    // One step of an n-bit channel, in the 8-bit units glReadPixels gives: 255 / (2^n - 1), rounded up.
    @ParameterizedTest(name = "{0} bits allow {1}")
    @CsvSource({"8, 1", "6, 5", "5, 9", "4, 17"})
    void theToleranceIsOneStepOfTheChannelsBitDepth(int bits, int step) {
        Oracle coarse = new Oracle(W, H, new ConfigSizes(bits, bits, bits, 0, 0, 0));
        assertTrue(coarse.matches(Argb.grey(100), Argb.grey(100 + step)), "off by " + step + " at " + bits + " bits");
        assertFalse(coarse.matches(Argb.grey(100), Argb.grey(101 + step)), "off by " + (step + 1) + " at " + bits
                + " bits");
    }

    @Test
    void aFrameTooSmallToProbeIsRefused() {
        IllegalArgumentException e = assertThrows(IllegalArgumentException.class, () -> Probe.forFrame(12, 12));
        assertTrue(e.getMessage().startsWith("12x12 is too small to probe the triangle"), e.getMessage());
    }

    @Test
    void aRejectedFrameLeavesObservedExpectedAndDifferencePngs(@TempDir Path dir) throws IOException {
        SyntheticFrame shifted = new SyntheticFrame(W, H, 94, 3, 0);
        List<Path> files = FailureImages.write(oracle, 37, shifted, dir, "frame-0037");
        assertEquals(List.of("frame-0037-observed.png", "frame-0037-expected.png", "frame-0037-difference.png"),
                files.stream().map(f -> f.getFileName().toString()).collect(Collectors.toList()));

        BufferedImage observed = ImageIO.read(files.get(0).toFile());
        // Top row first: just below the apex is green, just above it grey.
        assertEquals(Argb.GREEN, observed.getRGB(243, 203), "observed just below the shifted apex");
        assertEquals(Argb.grey(94), observed.getRGB(243, 196), "observed just above the shifted apex");
        BufferedImage expected = ImageIO.read(files.get(1).toFile());
        assertEquals(Argb.GREEN, expected.getRGB(240, 466), "expected at the centroid");
        assertEquals(Argb.grey(94), expected.getRGB(2, 2), "expected at the top left");
        BufferedImage difference = ImageIO.read(files.get(2).toFile());
        assertEquals(Argb.BLACK, difference.getRGB(240, 466), "difference at the centroid");
        assertEquals(Argb.WHITE, difference.getRGB(360, 598), "difference right of the base's right corner");
    }

    private static List<String> descriptions(List<Mismatch> mismatches) {
        return mismatches.stream().map(Mismatch::describe).collect(Collectors.toList());
    }
}
