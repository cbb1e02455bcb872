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

    @Test
    void aWrongGreyIsRejectedAtEveryBackgroundProbe() {
        List<Mismatch> mismatches = oracle.check(37, new SyntheticFrame(W, H, 97));
        long background = oracle.probes().stream().filter(p -> !p.inTriangle()).count();
        assertEquals(background, mismatches.size(), String.join("\n", descriptions(mismatches)));
        assertEquals("frame 37, background, top left at (2, 2): expected (94, 94, 94, 255) observed (97, 97, 97, 255),"
                + " tolerance 1", mismatches.get(0).describe());
    }

    @ParameterizedTest(name = "shifted by ({0}, {1}) pixels")
    @CsvSource({"3, 0", "-3, 0", "0, 3", "0, -3", "-3, 3"})
    void aShiftedTriangleIsRejected(double dx, double dy) {
        List<Mismatch> mismatches = oracle.check(37, new SyntheticFrame(W, H, 94, dx, dy));
        assertFalse(mismatches.isEmpty(), "a triangle shifted by (" + dx + ", " + dy + ") passed");
        for (Mismatch m : mismatches) {
            assertFalse(m.probe().name().startsWith("background"), "the background moved: " + m.describe());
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
