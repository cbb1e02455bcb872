package com.quendar.orvik.host.output;

import com.quendar.orvik.host.natives.ConfigSizes;
import com.quendar.orvik.host.oracle.Pixels;
import java.awt.image.BufferedImage;
import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.nio.file.Path;
import java.util.Set;
import java.util.concurrent.ConcurrentHashMap;
import java.util.regex.Pattern;
import javax.imageio.IIOImage;
import javax.imageio.ImageIO;
import javax.imageio.ImageTypeSpecifier;
import javax.imageio.ImageWriter;
import javax.imageio.metadata.IIOInvalidTreeException;
import javax.imageio.metadata.IIOMetadata;
import javax.imageio.metadata.IIOMetadataNode;
import javax.imageio.stream.ImageOutputStream;

/**
 * Writes pixels as a PNG, top row first as a viewer expects, whole or not at
 * all. Pixels of a config's surface keep the levels read back, which are its
 * own expanded to 8 bits; the sBIT chunk says how many bits of each channel
 * are the config's. A config without alpha writes no alpha channel, as it
 * reads back opaque.
 */
public final class PngWriter {
    private PngWriter() {}

    private static final Pattern FRAME_PICTURE = Pattern.compile("frame-[0-9]+(-observed|-expected|-difference)?\\.png");
    private static final Set<Path> SWEPT = ConcurrentHashMap.newKeySet();

    /** Throws WriteFailedException naming the file and the system's reason. */
    public static void write(Pixels pixels, Path file) {
        write(pixels, null, file);
    }

    /** Pixels drawn with this config, whose channels' bits go into sBIT; null: every bit counts. */
    public static void write(Pixels pixels, ConfigSizes config, Path file) {
        try {
            byte[] png = encode(pixels, config, file);
            // Once a folder: the frame pictures killed runs left half-written there go before this run's first.
            Path folder = file.toAbsolutePath().getParent();
            if (SWEPT.add(folder)) AtomicFile.removeStale(folder, FRAME_PICTURE.asMatchPredicate());
            AtomicFile.write(file, out -> out.write(png));
        } catch (IOException e) {
            throw new WriteFailedException(file.toString(), e);
        }
    }

    private static byte[] encode(Pixels pixels, ConfigSizes config, Path file) throws IOException {
        int width = pixels.width();
        boolean alpha = config == null || config.alpha() > 0;
        BufferedImage image = new BufferedImage(width, pixels.height(),
                alpha ? BufferedImage.TYPE_INT_ARGB : BufferedImage.TYPE_INT_RGB);
        int[] row = new int[width];
        for (int y = 0; y < pixels.height(); y++) {
            for (int x = 0; x < width; x++) row[x] = pixels.argb(x, y);
            image.setRGB(0, y, width, 1, row, 0, width);
        }
        ByteArrayOutputStream png = new ByteArrayOutputStream();
        var writers = ImageIO.getImageWritersByFormatName("png");
        if (!writers.hasNext()) throw new IOException("javax.imageio has no PNG writer for " + file);
        ImageWriter writer = writers.next();
        try (ImageOutputStream out = ImageIO.createImageOutputStream(png)) {
            writer.setOutput(out);
            IIOMetadata metadata = writer.getDefaultImageMetadata(ImageTypeSpecifier.createFromRenderedImage(image),
                    null);
            if (config != null) significantBits(metadata, config);
            writer.write(new IIOImage(image, null, metadata));
        } finally {
            writer.dispose();
        }
        return png.toByteArray();
    }

    // The sBIT chunk: each channel's bits, at most the 8 written.
    private static void significantBits(IIOMetadata metadata, ConfigSizes config) throws IIOInvalidTreeException {
        String format = "javax_imageio_png_1.0";
        boolean alpha = config.alpha() > 0;
        IIOMetadataNode bits = new IIOMetadataNode(alpha ? "sBIT_RGBAlpha" : "sBIT_RGB");
        bits.setAttribute("red", String.valueOf(significant(config.red())));
        bits.setAttribute("green", String.valueOf(significant(config.green())));
        bits.setAttribute("blue", String.valueOf(significant(config.blue())));
        if (alpha) bits.setAttribute("alpha", String.valueOf(significant(config.alpha())));
        IIOMetadataNode chunk = new IIOMetadataNode("sBIT");
        chunk.appendChild(bits);
        IIOMetadataNode root = new IIOMetadataNode(format);
        root.appendChild(chunk);
        metadata.mergeTree(format, root);
    }

    private static int significant(int bits) {
        return Math.max(1, Math.min(8, bits));
    }
}
