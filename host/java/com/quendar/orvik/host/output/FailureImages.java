package com.quendar.orvik.host.output;

import com.quendar.orvik.host.oracle.FrameImage;
import com.quendar.orvik.host.oracle.Oracle;
import com.quendar.orvik.host.oracle.Pixels;
import com.quendar.orvik.host.oracle.WrongPixels;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;

/** Writes the pictures of a frame the oracle rejected: what it showed, what it should have, and where they differ. */
public final class FailureImages {
    private FailureImages() {}

    /**
     * Writes frame-N-observed/expected/difference.png of the renderer's frame
     * into dir, the largest wrong region marked, and returns their paths;
     * throws WriteFailedException.
     */
    public static List<Path> write(Oracle oracle, int frame, FrameImage observed, WrongPixels wrong, Path dir,
            String frameName) {
        try {
            Files.createDirectories(dir);
        } catch (IOException e) {
            throw new WriteFailedException(dir.toString(), e);
        }
        Pixels expected = oracle.expected(frame);
        List<Path> files = List.of(dir.resolve(frameName + "-observed.png"), dir.resolve(frameName + "-expected.png"),
                dir.resolve(frameName + "-difference.png"));
        PngWriter.write(observed, oracle.config(), files.get(0));
        PngWriter.write(expected, oracle.config(), files.get(1));
        PngWriter.write(oracle.difference(observed, frame, wrong), files.get(2));
        return files;
    }
}
