package com.quendar.orvik.host;

import com.quendar.orvik.OrvikLib;
import java.io.IOException;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;

/**
 * The frames after init: step, read back what is asked for, let the oracle
 * probe the frame before it is presented, present. Stops at the first frame
 * the oracle rejects.
 */
final class FrameLoop {
    private final RunOptions options;
    private final RenderTarget target;
    private final Oracle oracle; // null without --verify
    private final LogRouter log;
    private final Report report;
    private final Console console;

    FrameLoop(RunOptions options, RenderTarget target, Oracle oracle, LogRouter log, Report report, Console console) {
        this.options = options;
        this.target = target;
        this.oracle = oracle;
        this.log = log;
        this.report = report;
        this.console = console;
    }

    /** How the frames went; mismatches and failureImages are empty unless a frame was rejected. */
    record Result(int frames, long wallNanos, FrameTimes times, List<Path> pngs, List<Mismatch> mismatches,
            List<Path> failureImages) {}

    Result run() throws IOException {
        int width = options.size().width();
        int height = options.size().height();
        GlPixels probe = new GlPixels(width, height);
        FrameTimes times = new FrameTimes();
        List<Path> pngs = new ArrayList<>();
        long start = System.nanoTime();
        Progress progress = new Progress(console, options.frames(), start);
        for (int n = 1; n <= options.frames(); n++) {
            log.setFrame(n);
            long begin = System.nanoTime();
            OrvikLib.step();
            FrameImage image = options.wantsPng(n) ? FrameImage.read(width, height) : null;
            List<Mismatch> mismatches = oracle == null ? List.of() : oracle.check(n, image != null ? image : probe);
            if (!mismatches.isEmpty() && image == null) image = FrameImage.read(width, height);
            target.present();
            long end = System.nanoTime();
            times.add(end - begin);
            report.write(frameEvent(n, end - begin, mismatches));
            if (options.wantsPng(n)) pngs.add(writePng(image, n));
            if (!mismatches.isEmpty()) {
                progress.finish();
                List<Path> failureImages = FailureImages.write(oracle, n, image, options.out(), options.frameName(n));
                return new Result(n, end - start, times, pngs, mismatches, failureImages);
            }
            if (!options.quiet()) progress.frameDone(n, end);
        }
        progress.finish();
        return new Result(options.frames(), System.nanoTime() - start, times, pngs, List.of(), List.of());
    }

    private Path writePng(FrameImage image, int frame) throws IOException {
        Path file = options.out().resolve(options.frameName(frame) + ".png");
        PngWriter.write(image, file);
        return file;
    }

    private Json frameEvent(int frame, long nanos, List<Mismatch> mismatches) {
        Json event = Json.event("frame").put("frame", frame).put("ms", nanos / 1e6);
        if (oracle == null) return event.put("verdict", "unchecked");
        List<Json> failed = new ArrayList<>();
        for (Mismatch m : mismatches) {
            failed.add(new Json().put("probe", m.probe().name()).put("x", m.probe().x()).put("y", m.probe().y())
                    .put("expected", Argb.format(m.expected())).put("observed", Argb.format(m.observed())));
        }
        return event.put("verdict", mismatches.isEmpty() ? "pass" : "fail").put("grey", Oracle.grey(frame))
                .put("mismatches", failed);
    }
}
