package com.quendar.orvik.host.run;

import com.quendar.orvik.host.lifecycle.ProgramKeeper;
import com.quendar.orvik.host.natives.GraphicsException;
import com.quendar.orvik.host.oracle.FrameImage;
import com.quendar.orvik.host.values.Size;
import java.io.BufferedInputStream;
import java.io.EOFException;
import java.io.IOException;
import java.io.InputStream;
import java.nio.file.Path;
import java.util.concurrent.TimeUnit;

/**
 * A trace's frames as eglretrace replays them on the GL of this process's
 * environment, headless on EGL's surfaceless platform: a snapshot of each
 * frame at its swap, as binary PNM on a pipe, read as the replayer writes it.
 */
public final class ReplayFrames implements FrameSource {
    private final Path trace;
    private final boolean quiet;
    private Process replayer;
    private InputStream snapshots;
    private FrameImage image;
    private int frames;

    /** quiet: the replayer's own lines are dropped. */
    public ReplayFrames(Path trace, boolean quiet) {
        this.trace = trace;
        this.quiet = quiet;
    }

    // The trace makes its own context and calls init itself: the replay starts here.
    @Override
    public void init(ProgramKeeper keeper, Size size) {
        if (replayer != null) return;
        ProcessBuilder builder = new ProcessBuilder(Apitrace.onPath(Apitrace.REPLAYER).toString(), "--headless",
                "--snapshot-prefix=-", "--snapshot-format=PNM", trace.toString())
                .redirectError(quiet ? ProcessBuilder.Redirect.DISCARD : ProcessBuilder.Redirect.INHERIT);
        builder.environment().put("WAFFLE_PLATFORM", "surfaceless_egl");
        try {
            replayer = builder.start();
        } catch (IOException e) {
            throw new GraphicsException("cannot start " + Apitrace.REPLAYER + ": " + e.getMessage());
        }
        try {
            replayer.getOutputStream().close();
        } catch (IOException e) {
            // It reads nothing from us.
        }
        snapshots = new BufferedInputStream(replayer.getInputStream(), 1 << 20);
        image = new FrameImage(size.width(), size.height());
    }

    @Override
    public FrameImage step() {
        try {
            readSnapshot();
        } catch (EOFException e) {
            throw new GraphicsException(Apitrace.REPLAYER + " ended after " + frames + " frames of the trace ("
                    + ended() + ")");
        } catch (IOException e) {
            throw new GraphicsException("cannot read " + Apitrace.REPLAYER + "'s frame " + (frames + 1) + ": "
                    + e.getMessage());
        }
        frames++;
        return image;
    }

    // P6, whitespace and # comments between the fields, width, height, 255, one byte of whitespace, the rows top first.
    private void readSnapshot() throws IOException {
        if (snapshots.read() != 'P' || snapshots.read() != '6') {
            throw new IOException("not a binary PNM snapshot");
        }
        int width = field();
        int height = field();
        int max = field();
        if (max != 255) throw new IOException("a snapshot of " + max + " levels a channel, not 255");
        if (width != image.width() || height != image.height()) {
            throw new IOException("the frame is " + width + "x" + height + ", not " + image.width() + "x"
                    + image.height());
        }
        byte[] row = new byte[width * 3];
        for (int y = 0; y < height; y++) {
            if (snapshots.readNBytes(row, 0, row.length) != row.length) throw new EOFException();
            image.setRgbRow(y, row);
        }
    }

    private int field() throws IOException {
        int c = snapshots.read();
        while (c == '#' || Character.isWhitespace(c)) {
            if (c == '#') {
                while (c != '\n' && c != -1) c = snapshots.read();
            }
            c = snapshots.read();
        }
        if (c == -1) throw new EOFException();
        long value = 0;
        while (c >= '0' && c <= '9') {
            value = value * 10 + c - '0';
            if (value > 1 << 20) throw new IOException("a snapshot's header out of range");
            c = snapshots.read();
        }
        if (c == -1) throw new EOFException();
        return (int) value;
    }

    private String ended() {
        try {
            if (replayer.waitFor(5, TimeUnit.SECONDS)) return "exit " + replayer.exitValue();
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
        return "its output closed";
    }

    @Override
    public void close() {
        if (replayer == null) return;
        replayer.destroy();
        try {
            if (!replayer.waitFor(5, TimeUnit.SECONDS)) replayer.destroyForcibly();
        } catch (InterruptedException e) {
            replayer.destroyForcibly();
            Thread.currentThread().interrupt();
        }
    }
}
