package com.quendar.orvik.host.oracle;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.quendar.orvik.host.natives.ConfigSizes;
import com.quendar.orvik.host.output.FailureImages;
import com.quendar.orvik.host.values.ReadPlan;
import java.awt.image.BufferedImage;
import java.io.IOException;
import java.nio.file.Path;
import java.util.List;
import java.util.function.IntBinaryOperator;
import java.util.stream.Collectors;
import javax.imageio.ImageIO;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

class OracleTest {
    private static final int W = 480;
    private static final int H = 800;
    private static final ConfigSizes RGBA8888 = new ConfigSizes(8, 8, 8, 8, 16, 0, 0);
    private static final ConfigSizes RGB565 = new ConfigSizes(5, 6, 5, 0, 16, 0, 0);
    private static final int SUBPIXEL_BITS = 8;

    private final Oracle oracle = new Oracle(W, H, RGBA8888, SUBPIXEL_BITS);

    private static WrongPixels check(Oracle oracle, int frame, Pixels pixels) {
        return oracle.check(frame, SyntheticFrame.read(pixels));
    }

    // A double-precision sum would pass 1.0 at frame 100 and clear it to black.
    @ParameterizedTest(name = "frame {0} clears to {1}, read back as {2}")
    @CsvSource({"1, 0.01, 3", "2, 0.02, 5", "100, 0.99999934, 255", "101, 0.0, 0", "102, 0.01, 3", "202, 0.0, 0"})
    void greyIsTheSinglePrecisionSumAndWrapsAfter100Frames(int frame, float grey, int level) {
        assertEquals(grey, Oracle.grey(frame), "grey of frame " + frame);
        assertEquals(level, Oracle.greyLevel(frame), "8-bit grey of frame " + frame);
    }

    // The synthetic frame covers a centre on an edge; the oracle lets such a pixel go either way.
    @ParameterizedTest(name = "{0}x{1}")
    @CsvSource({"480, 800", "800, 480", "16, 16", "17, 31", "31, 17", "1, 1", "2, 3", "333, 517", "4096, 3",
        "3, 4096", "1920, 1080"})
    void aRightFramePassesAtAnySize(int width, int height) {
        Oracle sized = new Oracle(width, height, RGBA8888, SUBPIXEL_BITS);
        for (int frame : new int[] {1, 37, 100, 101}) {
            assertNull(check(sized, frame, new SyntheticFrame(width, height, Oracle.greyLevel(frame))), "frame " + frame);
        }
    }

    @ParameterizedTest(name = "grey off by {0}: passes {1}")
    @CsvSource({"-1, true", "1, true", "-2, false", "2, false"})
    void theBackgroundMayBeOffByOneStep(int offBy, boolean passes) {
        WrongPixels wrong = check(oracle, 37, new SyntheticFrame(W, H, 94 + offBy));
        assertEquals(passes, wrong == null, wrong == null ? "passed" : wrong.describe());
    }

    @Test
    void theFrameBeforeIsRejectedAsEveryFrameOfTwoCycles() {
        for (int frame = 2; frame <= 2 * Oracle.CYCLE + 1; frame++) {
            SyntheticFrame before = new SyntheticFrame(W, H, Oracle.greyLevel(frame - 1));
            assertNotNull(check(oracle, frame, before), "frame " + (frame - 1) + " passed as frame " + frame);
        }
    }

    // The grey is one region around the triangle, which the 8-connected count keeps whole.
    @Test
    void aWrongGreyIsOneRegionRoundTheTriangle() {
        WrongPixels wrong = check(oracle, 37, new SyntheticFrame(W, H, 97));
        assertEquals(1, wrong.regions(), wrong.describe());
        assertEquals(new Region(0, 0, W, H), wrong.region());
        assertTrue(wrong.wrong() > W * H * 3 / 4, wrong.describe());
        assertEquals("frame 37: " + wrong.wrong() + " pixels wrong in x 0..479, y 0..799; expected grey (94,94,94),"
                + " observed (97,97,97) at (0, 0)", wrong.describe());
    }

    // Patches of a wrong colour, inside the triangle and in the grey: each named by its bounds and count.
    @ParameterizedTest(name = "{0}")
    @CsvSource(delimiter = '|', value = {
        "red 8x8 inside  | 236 | 356 | 8 | 8 | 0xffff0000 | expected green (0,255,0), observed (255,0,0)",
        "hole 8x8 inside | 236 | 456 | 8 | 8 | 0xff5e5e5e | expected green (0,255,0), observed (94,94,94)",
        "red 3x3 in grey | 10  | 700 | 3 | 3 | 0xffff0000 | expected grey (94,94,94), observed (255,0,0)",
        "green 1x1 top   | 479 | 0   | 1 | 1 | 0xff00ff00 | expected grey (94,94,94), observed (0,255,0)",
        "clear alpha     | 240 | 500 | 2 | 1 | 0x0000ff00 | expected green (0,255,0), observed (0,255,0,0)"})
    void aWrongPatchIsNamedByItsRegion(String what, int left, int top, int width, int height, long colour,
            String colours) {
        Region patch = new Region(left, top, width, height);
        Pixels frame = paint(new SyntheticFrame(W, H, 94), (x, y) -> patch.holds(x, y) ? (int) colour : 0);
        WrongPixels wrong = check(oracle, 37, frame);
        int n = width * height;
        assertEquals("frame 37: " + n + (n == 1 ? " pixel" : " pixels") + " wrong in x " + left + ".." + patch.right() + ", y " + top
                + ".." + patch.bottom() + "; " + colours + " at (" + left + ", " + top + ")", wrong.describe());
    }

    // Of several regions the largest is named, wherever it lies; the count is of them all.
    @Test
    void theLargestOfSeveralRegionsIsNamed() {
        Region small = new Region(10, 10, 3, 3);
        Region large = new Region(236, 456, 8, 8);
        Pixels frame = paint(new SyntheticFrame(W, H, 94),
                (x, y) -> small.holds(x, y) || large.holds(x, y) ? 0xffff0000 : 0);
        assertEquals("frame 37: 64 pixels wrong in x 236..243, y 456..463; expected green (0,255,0), observed"
                + " (255,0,0) at (236, 456); 73 wrong in all, in 2 regions", check(oracle, 37, frame).describe());
    }

    // A vertex 2 px off shows along both its edges, not just at its tip.
    @ParameterizedTest(name = "{0} by ({1}, {2}) at {3}x{4}")
    @CsvSource({"apex, 2, 0, 480, 800", "apex, -2, 0, 480, 800", "apex, 0, 2, 480, 800", "apex, 0, -2, 480, 800",
        "left base corner, 2, 0, 480, 800", "right base corner, 0, -2, 480, 800", "apex, 2, 0, 800, 480",
        "apex, 0, 2, 800, 480", "apex, 2, 0, 4096, 64", "apex, 2, 0, 64, 4096", "apex, 2, 0, 17, 31"})
    void aVertexMoved2PixelsShowsAlongItsEdges(String vertex, double dx, double dy, int width, int height) {
        int moved = vertex.equals("apex") ? 0 : vertex.equals("left base corner") ? 1 : 2;
        Pixels frame = new MovedVertexFrame(width, height, 94, moved, dx, dy);
        WrongPixels wrong = check(new Oracle(width, height, RGBA8888, SUBPIXEL_BITS), 37, frame);
        assertNotNull(wrong, "passed");
        // More than the tip: the moved edges are wrong over much of the triangle's height / 2 rows.
        assertTrue(wrong.wrong() >= height / 8 + 4, wrong.describe());
    }

    // Either colour is right where a centre lies within epsilon of an edge, and only there. At 66x66 and
    // 102x102 centres lie on all three edges; at 480x800 on none.
    @ParameterizedTest(name = "{0}x{1}")
    @CsvSource({"66, 66, 66", "102, 102, 102", "480, 800, 0"})
    void onlyPixelsOnAnEdgeMayGoEitherWay(int width, int height, int onEdges) {
        Oracle sized = new Oracle(width, height, RGBA8888, SUBPIXEL_BITS);
        ExpectedFrame expected = sized.expectedFrame();
        SyntheticFrame right = new SyntheticFrame(width, height, 94);
        int edges = 0;
        for (int y = 0; y < height; y++) {
            for (int x = 0; x < width; x++) {
                if (expected.kind(x, y) == ExpectedFrame.Kind.EDGE) edges++;
            }
        }
        assertTrue(edges >= onEdges && edges <= 2 * onEdges, edges + " pixels may go either way");
        Pixels flippedOnEdges = paint(right, (x, y) -> expected.kind(x, y) != ExpectedFrame.Kind.EDGE ? 0
                : right.argb(x, y) == Argb.GREEN ? Argb.grey(94) : Argb.GREEN);
        assertNull(check(sized, 37, flippedOnEdges));
        // Beside the edge: a flip there is wrong.
        int y = height * 5 / 8;
        int insideFrom = expected.insideFrom(y);
        int outside = insideFrom - 1;
        while (expected.kind(outside, y) != ExpectedFrame.Kind.OUTSIDE) outside--;
        for (int x : new int[] {insideFrom, outside}) {
            Pixels flipped = paint(right, (px, py) -> px != x || py != y ? 0
                    : right.argb(px, py) == Argb.GREEN ? Argb.grey(94) : Argb.GREEN);
            WrongPixels wrong = check(sized, 37, flipped);
            assertNotNull(wrong, "a flip at (" + x + ", " + y + ") passed");
            assertEquals(1, wrong.wrong(), wrong.describe());
        }
    }

    // Where a centre lies on an edge, a colour that is neither green nor grey is wrong: on either edge.
    @ParameterizedTest(name = "edge pixels {0} of the middle red")
    @CsvSource({"left", "right"})
    void aWrongColourOnAnEdgeIsRejected(String side) {
        int size = 66;
        Oracle sized = new Oracle(size, size, RGBA8888, SUBPIXEL_BITS);
        ExpectedFrame expected = sized.expectedFrame();
        Pixels frame = paint(new SyntheticFrame(size, size, 94), (x, y) -> expected.kind(x, y)
                == ExpectedFrame.Kind.EDGE && (x < size / 2) == side.equals("left") && y < size * 3 / 4 - 2
                && expected.insideFrom(y) <= expected.insideTo(y) ? 0xffff0000 : 0);
        WrongPixels wrong = check(sized, 37, frame);
        assertNotNull(wrong, "red on the " + side + " edge passed");
        assertTrue(wrong.expected().equals("green (0,255,0) or grey (94,94,94)"), wrong.describe());
    }

    // A pixel within one step of its colour is right, and the compare goes on past it.
    @Test
    void aPixelOffByOneStepHidesNoWrongOneAfterIt() {
        Pixels frame = paint(new SyntheticFrame(W, H, 94), (x, y) -> y != 10 ? 0 : x == 5 || x == 240 ? Argb.grey(95)
                : x == 300 ? Argb.grey(200) : 0);
        assertEquals("frame 37: 1 pixel wrong in x 300..300, y 10..10; expected grey (94,94,94), observed"
                + " (200,200,200) at (300, 10)", check(oracle, 37, frame).describe());
    }

    @ParameterizedTest(name = "{0} subpixel bits: {1}")
    @CsvSource({"8, 0.00390625", "4, 0.0625", "0, 0.0625", "12, 0.000244140625"})
    void epsilonIsOneStepOfTheSubpixelGrid(int bits, double epsilon) {
        assertEquals(epsilon, Oracle.epsilon(bits));
    }

    // A 565 frame whose grey each GL's expansion of the config's levels gives passes in every frame of a cycle:
    // llvmpipe, softpipe and virgl repeat a level's bits, zink divides.
    @ParameterizedTest(name = "{0} expansion")
    @CsvSource({"repeated bits", "divided"})
    void a565FramePassesAsEitherExpansionReadsIt(String expansion) {
        Oracle rgb565 = new Oracle(W, H, RGB565, SUBPIXEL_BITS);
        for (int frame = 1; frame <= Oracle.CYCLE; frame++) {
            float grey = Oracle.grey(frame);
            int background = expansion.equals("divided") ? divided(grey, 5, 6, 5) : repeated(grey, 5, 6, 5);
            WrongPixels wrong = check(rgb565, frame, new SyntheticFrame(W, H, background, Argb.GREEN, 0, 0));
            assertNull(wrong, () -> wrong.describe());
        }
    }

    // One level off in any channel is wrong, by the channel's own bits: a 5-bit step of red or blue, a 6-bit step
    // of green. So are two 8-bit steps, which no level of 5 or 6 bits is.
    @ParameterizedTest(name = "frame {0}: {1} {2} off")
    @CsvSource({"37, red, 1", "37, red, -1", "37, green, 1", "37, green, -1", "37, blue, 1", "50, red, 1",
        "50, green, -1", "100, green, -1", "101, red, 1", "37, green8, 2", "37, green8, -2"})
    void a565LevelOffByOneIsRejected(int frame, String channel, int off) {
        Oracle rgb565 = new Oracle(W, H, RGB565, SUBPIXEL_BITS);
        float grey = Oracle.grey(frame);
        int r = Math.round(grey * 31);
        int g = Math.round(grey * 63);
        int b = Math.round(grey * 31);
        int background = switch (channel) {
            case "red" -> Argb.of(repeat(r + off, 5), repeat(g, 6), repeat(b, 5), 255);
            case "green" -> Argb.of(repeat(r, 5), repeat(g + off, 6), repeat(b, 5), 255);
            case "blue" -> Argb.of(repeat(r, 5), repeat(g, 6), repeat(b + off, 5), 255);
            default -> Argb.of(repeat(r, 5), repeat(g, 6) + off, repeat(b, 5), 255);
        };
        assertNotNull(check(rgb565, frame, new SyntheticFrame(W, H, background, Argb.GREEN, 0, 0)),
                channel + " off by " + off + " passed");
    }

    // At 8 bits the grey and its tolerance are as they always were: round(grey * 255), one step either way.
    @Test
    void at8BitsTheGreyIsRoundedAsEver() {
        for (int frame = 1; frame <= Oracle.CYCLE; frame++) {
            assertEquals(Math.round(Oracle.grey(frame) * 255.0f), Oracle.greyLevel(frame), "frame " + frame);
            assertEquals(Argb.grey(Oracle.greyLevel(frame)), oracle.greyColour(frame), "frame " + frame);
        }
    }

    // Each channel has its own bits: with 4 bits of blue a grey's blue is a 4-bit level, red and green 8-bit ones.
    @ParameterizedTest(name = "observed {0} inside")
    @CsvSource({"0xff00ff00, true", "0xff00ff01, true", "0xff00ff02, false", "0xff00ff11, false",
        "0xff01ff00, true", "0xff02ff00, false", "0xff00fd00, false"})
    void eachChannelHasItsOwnLevels(long observed, boolean passes) {
        Oracle uneven = new Oracle(W, H, new ConfigSizes(8, 8, 4, 8, 0, 0, 0), SUBPIXEL_BITS);
        Region patch = new Region(236, 456, 8, 8);
        Pixels frame = paint(new SyntheticFrame(W, H, Argb.of(94, 94, 102, 255), Argb.GREEN, 0, 0),
                (x, y) -> patch.holds(x, y) ? (int) observed : 0);
        WrongPixels wrong = check(uneven, 37, frame);
        assertEquals(passes, wrong == null, wrong == null ? "passed" : wrong.describe());
    }

    // A level of this many bits as llvmpipe expands it to 8: its bits repeated.
    private static int repeat(int level, int bits) {
        return level << (8 - bits) | level >> (2 * bits - 8);
    }

    private static int repeated(float v, int red, int green, int blue) {
        return Argb.of(repeat(Math.round(v * ((1 << red) - 1)), red), repeat(Math.round(v * ((1 << green) - 1)), green),
                repeat(Math.round(v * ((1 << blue) - 1)), blue), 255);
    }

    // ... and as zink does: the nearest 8-bit value to the level's.
    private static int divided(float v, int red, int green, int blue) {
        int[] bits = {red, green, blue};
        int[] c = new int[3];
        for (int i = 0; i < 3; i++) {
            int top = (1 << bits[i]) - 1;
            c[i] = (int) Math.round(Math.round(v * top) * 255.0 / top);
        }
        return Argb.of(c[0], c[1], c[2], 255);
    }

    // Any 8 frames in a row read every row once; the first reads the apex, the second the base.
    @ParameterizedTest(name = "{0} at height {1}")
    @CsvSource({"bands, 800", "bands, 480", "bands, 16", "bands, 17", "bands, 31", "bands, 7", "bands, 1",
        "bands, 4096", "bands, 1081", "whole, 800", "whole, 3"})
    void theReadsOfAny8FramesCoverEveryRowOnce(String word, int height) {
        ReadPlan plan = ReadPlan.of(word);
        for (int start = 0; start < ReadPlan.FRAMES; start++) {
            int[] reads = new int[height];
            for (int i = start; i < start + ReadPlan.FRAMES; i++) {
                for (Region r : FrameReads.regions(plan, 5, height, i)) {
                    assertEquals(new Region(0, r.top(), 5, r.height()), r, "full rows");
                    for (int y = r.top(); y <= r.bottom(); y++) reads[y]++;
                }
            }
            for (int y = 0; y < height; y++) assertEquals(1, reads[y], "row " + y + " from frame " + start);
        }
        if (plan == ReadPlan.BANDS && height >= 16) {
            assertTrue(holdsRow(FrameReads.regions(plan, 5, height, 0), height / 4), "the first band holds the apex");
            assertTrue(holdsRow(FrameReads.regions(plan, 5, height, 1), height * 3 / 4), "the second holds the base");
            for (int i = 0; i < ReadPlan.FRAMES; i++) {
                int rows = FrameReads.regions(plan, 5, height, i).stream().mapToInt(Region::height).sum();
                assertTrue(Math.abs(rows - height / 8.0) <= 1, "frame " + i + " reads " + rows + " rows");
            }
        }
    }

    private static boolean holdsRow(List<Region> regions, int row) {
        return regions.stream().anyMatch(r -> r.holds(0, row));
    }

    @Test
    void aRejectedFrameLeavesObservedExpectedAndDifferencePngs(@TempDir Path dir) throws IOException {
        Region patch = new Region(236, 356, 8, 8);
        Pixels observedFrame = paint(new SyntheticFrame(W, H, 94), (x, y) -> patch.holds(x, y) ? 0xffff0000 : 0);
        WrongPixels wrong = check(oracle, 37, observedFrame);
        List<Path> files = FailureImages.write(oracle, 37, SyntheticFrame.read(observedFrame), wrong, dir,
                "frame-0037");
        assertEquals(List.of("frame-0037-observed.png", "frame-0037-expected.png", "frame-0037-difference.png"),
                files.stream().map(f -> f.getFileName().toString()).collect(Collectors.toList()));

        BufferedImage observed = ImageIO.read(files.get(0).toFile());
        assertEquals(0xffff0000, observed.getRGB(236, 356), "observed at the patch");
        assertEquals(Argb.grey(94), observed.getRGB(239, 196), "observed just above the apex");
        BufferedImage expected = ImageIO.read(files.get(1).toFile());
        assertEquals(Argb.GREEN, expected.getRGB(240, 466), "expected at the centroid");
        assertEquals(Argb.grey(94), expected.getRGB(2, 2), "expected at the top left");
        BufferedImage difference = ImageIO.read(files.get(2).toFile());
        assertEquals(Argb.BLACK, difference.getRGB(240, 466), "difference at the centroid");
        assertEquals(Argb.WHITE, difference.getRGB(240, 360), "difference in the patch");
        assertEquals(Argb.BLACK, difference.getRGB(235, 355), "between the region and its frame");
        assertEquals(Argb.RED, difference.getRGB(234, 354), "the region's frame at its top left");
        assertEquals(Argb.RED, difference.getRGB(246, 366), "the region's frame at its bottom right");
        assertEquals(Argb.BLACK, difference.getRGB(247, 367), "difference beyond the frame");
    }

    // The frame with the pixels the function gives a colour to (not 0) painted over.
    private static Pixels paint(Pixels frame, IntBinaryOperator over) {
        return Pixels.of(frame.width(), frame.height(), (x, y) -> {
            int colour = over.applyAsInt(x, y);
            return colour != 0 ? colour : frame.argb(x, y);
        });
    }
}
