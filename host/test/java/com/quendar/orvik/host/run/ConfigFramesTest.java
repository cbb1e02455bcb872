package com.quendar.orvik.host.run;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.quendar.orvik.host.output.PngWriterTest;
import com.quendar.orvik.host.values.ExitCode;
import java.awt.image.BufferedImage;
import java.lang.reflect.Method;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.stream.Stream;
import javax.imageio.ImageIO;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.CsvSource;
import org.junit.jupiter.params.provider.MethodSource;

/** The oracle on frames drawn with a config of fewer bits, and of several samples a pixel, on this stack. */
class ConfigFramesTest {
    private static final List<String> CONFIGS = List.of("rgb565d16s0ms0", "rgb565d16s0ms4", "rgba8888d24s8ms4");
    private static final List<String> drawn = new ArrayList<>();

    // Those of CONFIGS a headless run draws with on this stack, as --config list marks them.
    @BeforeAll
    static void listTheConfigs(@TempDir Path dir) throws Exception {
        HostProcess.Run list = HostProcess.run(dir, "--config", "list");
        assertEquals(ExitCode.OK, list.exit(), list.all());
        for (String line : list.stdout().lines().toList()) {
            String[] words = line.trim().split(" +");
            if (words.length > 1 && words[0].equals(ConfigListing.MARK) && CONFIGS.contains(words[1])) {
                drawn.add(words[1]);
            }
        }
        assertTrue(drawn.contains("rgb565d16s0ms0"), list.all());
    }

    static Stream<String> configs() {
        return drawn.stream();
    }

    // HeadlessRunTest's mutants, each on each config. With several samples a pixel the apex 2 px up moves its
    // edges less than a pixel across, which a blend in the band of pixels they cross hides; and a band pixel may
    // show a fault's colour as a blend, so the region named may stop short of the fault by the band.
    static Stream<Arguments> mutants() throws NoSuchMethodException {
        Method test = HeadlessRunTest.class.getDeclaredMethod("everyMutantIsRejectedWithin8FramesNamingItsRegion",
                String.class, String.class, String.class, String.class, double.class, double.class, double.class,
                double.class, boolean.class, Path.class);
        List<String[]> rows = Stream.of(test.getAnnotation(CsvSource.class).value())
                .map(row -> Stream.of(row.split("\\|")).map(String::trim).toArray(String[]::new)).toList();
        return configs().flatMap(config -> rows.stream()
                .filter(row -> config.endsWith("ms0") || !row[0].equals("the apex 2 px up"))
                .map(row -> Arguments.of(config, row[0], row)));
    }

    @ParameterizedTest(name = "{0}: {1}")
    @MethodSource("mutants")
    void everyMutantIsRejected(String config, String what, String[] row, @TempDir Path shaders) throws Exception {
        double[] fault = {Double.parseDouble(row[4]), Double.parseDouble(row[5]), Double.parseDouble(row[6]),
            Double.parseDouble(row[7])};
        HeadlessRunTest.assertMutantRejected(List.of("--config", config), row[0], row[1], row[2], row[3], fault,
                Boolean.parseBoolean(row[8]) && config.endsWith("ms0"), shaders);
    }

    // A frame's PNG holds the config's levels and says their bits; a run whose edges never blend says so.
    // The grey is the top left pixel's, which no edge reaches.
    @ParameterizedTest(name = "{0}")
    @MethodSource("configs")
    void thePngsHoldTheConfigsLevels(String config, @TempDir Path out) throws Exception {
        HostProcess.Run run = HostProcess.run(out, "--config", config, "--frames", "50", "--size", "96x64", "--png",
                "1,37,50", "--out", out.toString());
        assertEquals(ExitCode.OK, run.exit(), run.all());
        int[] bits = config.startsWith("rgb565") ? new int[] {5, 6, 5} : new int[] {8, 8, 8, 8};
        boolean blended = false;
        boolean multisampled = !config.endsWith("ms0");
        for (String frame : new String[] {"0001", "0037", "0050"}) {
            Path png = out.resolve("frame-" + frame + ".png");
            assertArrayEquals(bits, significantBits(Files.readAllBytes(png)), png.toString());
            BufferedImage image = ImageIO.read(png.toFile());
            int grey = image.getRGB(0, 0);
            for (int y = 0; y < image.getHeight(); y++) {
                for (int x = 0; x < image.getWidth(); x++) {
                    int argb = image.getRGB(x, y);
                    boolean blend = argb != grey && argb != 0xff00ff00;
                    blended |= blend;
                    // zink resolves samples to blends between the surface's levels.
                    if (blend && multisampled) continue;
                    for (int c = 0; c < 3; c++) {
                        int v = argb >>> (16 - 8 * c) & 0xff;
                        assertTrue(isLevel(v, bits[c]), "(" + x + ", " + y + ") of " + png + ": " + v
                                + " is no level of " + bits[c] + " bits");
                    }
                }
            }
        }
        assertEquals(multisampled && !blended, run.stdout().contains("orvik: edges: no pixel blended across "),
                run.all());
    }

    // Whether v is a level of this many bits expanded to 8, as a GL does: its bits repeated, or scaled and rounded.
    private static boolean isLevel(int v, int bits) {
        if (bits == 8) return true;
        int level = v >> (8 - bits);
        int top = (1 << bits) - 1;
        int repeated = level << (8 - bits) | level >> (2 * bits - 8);
        int nearest = (int) Math.round(v * top / 255.0);
        return v == repeated || v == (int) Math.round(nearest * 255.0 / top);
    }

    private static int[] significantBits(byte[] png) {
        byte[] sbit = PngWriterTest.chunk(png, "sBIT");
        int[] bits = new int[sbit == null ? 0 : sbit.length];
        for (int i = 0; i < bits.length; i++) bits[i] = sbit[i] & 0xff;
        return bits;
    }
}
