package com.quendar.orvik.host.output;

import com.quendar.orvik.host.oracle.Pixels;
import java.awt.image.BufferedImage;
import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.nio.file.Path;
import java.util.Set;
import java.util.concurrent.ConcurrentHashMap;
import java.util.regex.Pattern;
import javax.imageio.ImageIO;

/** Writes pixels as a PNG, top row first as a viewer expects, whole or not at all. */
public final class PngWriter {
    private PngWriter() {}

    private static final Pattern FRAME_PICTURE = Pattern.compile("frame-[0-9]+(-observed|-expected|-difference)?\\.png");
    private static final Set<Path> SWEPT = ConcurrentHashMap.newKeySet();

    /** Throws WriteFailedException naming the file and the system's reason. */
    public static void write(Pixels pixels, Path file) {
        try {
            byte[] png = encode(pixels, file);
            // Once a folder: the frame pictures killed runs left half-written there go before this run's first.
            Path folder = file.toAbsolutePath().getParent();
            if (SWEPT.add(folder)) AtomicFile.removeStale(folder, FRAME_PICTURE.asMatchPredicate());
            AtomicFile.write(file, out -> out.write(png));
        } catch (IOException e) {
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
