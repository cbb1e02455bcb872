package com.quendar.orvik.host.output;

import com.quendar.orvik.host.oracle.Pixels;
import java.awt.image.BufferedImage;
import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import javax.imageio.ImageIO;

/**
 * Writes pixels as a PNG, top row first as a viewer expects. The file is
 * written under a hidden temporary name in its folder and renamed into place
 * once whole, so that a run ended by any signal leaves no cut PNG; a write
 * that fails takes its temporary file away.
 */
public final class PngWriter {
    private PngWriter() {}

    /** The name a PNG is written under before it is renamed to its own. */
    public static String temporaryName(String name) {
        return "." + name + "." + ProcessHandle.current().pid() + ".part";
    }

    /** Throws WriteFailedException naming the file and the system's reason. */
    public static void write(Pixels pixels, Path file) {
        Path temporary = file.resolveSibling(temporaryName(file.getFileName().toString()));
        try {
            Files.write(temporary, encode(pixels, file));
            Files.move(temporary, file, StandardCopyOption.ATOMIC_MOVE, StandardCopyOption.REPLACE_EXISTING);
        } catch (IOException e) {
            try {
                Files.deleteIfExists(temporary);
            } catch (IOException ignored) {
                // The write's own failure is what is said.
            }
            throw new WriteFailedException(file.toString(), e);
        }
    }

    private static byte[] encode(Pixels pixels, Path file) throws IOException {
        int width = pixels.width();
        BufferedImage image = new BufferedImage(width, pixels.height(), BufferedImage.TYPE_INT_ARGB);
        int[] row = new int[width];
        for (int y = 0; y < pixels.height(); y++) {
            for (int x = 0; x < width; x++) row[x] = pixels.argb(x, y);
            image.setRGB(0, y, width, 1, row, 0, width);
        }
        ByteArrayOutputStream png = new ByteArrayOutputStream();
        if (!ImageIO.write(image, "png", png)) throw new IOException("javax.imageio has no PNG writer for " + file);
        return png.toByteArray();
    }
}
