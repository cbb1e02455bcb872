package com.quendar.orvik.host.output;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;

import com.quendar.orvik.host.natives.ConfigSizes;
import com.quendar.orvik.host.oracle.Pixels;
import java.awt.image.BufferedImage;
import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import javax.imageio.ImageIO;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

public class PngWriterTest {
    // The sBIT chunk holds the config's bits, alpha's only where it has some, and the pixels go in as read.
    @ParameterizedTest(name = "{0}")
    @CsvSource({"rgb565, 5, 6, 5, 0, '5,6,5', 2", "rgba8888, 8, 8, 8, 8, '8,8,8,8', 6", "rgba4444, 4, 4, 4, 4, '4,4,4,4', 6",
        "none, 0, 0, 0, 0, '', 6"})
    void thePngSaysTheConfigsBitsWithItsLevelsKept(String name, int red, int green, int blue, int alpha,
            String bits, int colourType, @TempDir Path dir) throws IOException {
        ConfigSizes config = name.equals("none") ? null : new ConfigSizes(red, green, blue, alpha, 16, 0, 0);
        // Levels as a 565 surface reads them back, bits repeated: 8 and 132 of red, 4 and 130 of green.
        int[] colours = {0xff084108, 0xff848284, 0xff000000, 0xffffffff};
        Pixels pixels = Pixels.of(2, 2, (x, y) -> colours[y * 2 + x]);
        Path file = dir.resolve(name + ".png");
        PngWriter.write(pixels, config, file);
        byte[] png = Files.readAllBytes(file);
        assertEquals(colourType, png[8 + 8 + 9] & 0xff, "IHDR colour type");
        byte[] sbit = chunk(png, "sBIT");
        if (bits.isEmpty()) {
            assertNull(sbit);
        } else {
            int[] want = Arrays.stream(bits.split(",")).mapToInt(Integer::parseInt).toArray();
            int[] got = new int[sbit.length];
            for (int i = 0; i < got.length; i++) got[i] = sbit[i] & 0xff;
            assertArrayEquals(want, got, "sBIT");
        }
        BufferedImage image = ImageIO.read(file.toFile());
        for (int i = 0; i < 4; i++) assertEquals(colours[i], image.getRGB(i % 2, i / 2), "pixel " + i);
    }

    /** A chunk's data, or null when the PNG has none of that type. */
    public static byte[] chunk(byte[] png, String type) {
        ByteBuffer b = ByteBuffer.wrap(png);
        b.position(8);
        while (b.remaining() >= 12) {
            int length = b.getInt();
            byte[] name = new byte[4];
            b.get(name);
            if (new String(name, java.nio.charset.StandardCharsets.US_ASCII).equals(type)) {
                byte[] data = new byte[length];
                b.get(data);
                return data;
            }
            b.position(b.position() + length + 4);
        }
        return null;
    }
}
