package com.quendar.orvik.host.run;

import com.quendar.orvik.OrvikLib;
import com.quendar.orvik.host.cli.RunOptions;
import com.quendar.orvik.host.cli.Size;
import com.quendar.orvik.host.lifecycle.ProgramKeeper;
import com.quendar.orvik.host.oracle.Argb;
import com.quendar.orvik.host.oracle.FailureImages;
import com.quendar.orvik.host.oracle.FrameImage;
import com.quendar.orvik.host.oracle.Mismatch;
import com.quendar.orvik.host.oracle.Oracle;
import com.quendar.orvik.host.oracle.Probe;
import com.quendar.orvik.host.oracle.ProbeReads;
import com.quendar.orvik.host.output.Json;
import com.quendar.orvik.host.output.PngWriter;
import com.quendar.orvik.host.output.Report;
import java.io.IOException;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.locks.LockSupport;

/**
 * The frames after init: step, read back what is asked for, let the oracle
 * probe the frame before it is presented, present. Stops at the first frame
 * the oracle rejects, after the frames asked for, or when the target asks.
 * When the surface takes a new size, init is called with it between two
 * frames once the size has held for a while. --lifecycle's events are played
 * before the frames they name; while paused, frames come and go undrawn, and
 * the renderer's own count of frames, which sets the grey, stands still.
 */
final class FrameLoop {
    /** How long a new surface size must hold before init: a drag calls init once, after it ends. */
    static final long SETTLE_NANOS = 250_000_000L;

    private final RunOptions options;
    private final RenderTarget target;
    private final LogRouter log;
    private final Report report;
    private final Printer printer;
    private final ProgramKeeper keeper;
    private final LifecyclePlayer player; // null without --lifecycle
    private Size drawn; // what init was last given
    private Oracle oracle; // for that size; null without --verify or when it is too small to probe
    private final ProbeReads reads = new ProbeReads();
    private boolean readsTold;
    private Size seen; // the surface's size when last looked at, and since when
    private long seenSince;
    private long nextFrameNanos;

    FrameLoop(RunOptions options, RenderTarget target, Size initSize, Oracle oracle, LogRouter log, Report report,
            Printer printer, ProgramKeeper keeper, LifecyclePlayer player) {
        this.options = options;
        this.target = target;
        this.log = log;
        this.report = report;
        this.printer = printer;
        this.keeper = keeper;
        this.player = player;
        this.drawn = initSize;
        this.oracle = oracle;
        this.seen = initSize;
    }

    /**
     * How the frames went: frames counts those drawn; mismatches and
     * failureImages are empty unless a frame was rejected. With --verify,
     * unchecked counts the frames drawn while the surface's size differed
     * from init's.
     */
    record Result(int frames, int unchecked, long wallNanos, FrameTimes times, List<Path> pngs,
            List<Mismatch> mismatches, List<Path> failureImages) {}

    Result run() throws IOException {
        FrameTimes times = new FrameTimes();
        List<Path> pngs = new ArrayList<>();
        int unchecked = 0;
        long start = System.nanoTime();
        seenSince = start;
        nextFrameNanos = start;
        Progress progress = new Progress(printer, options.frames(), start);
        int n = 0;
        int drawnFrames = 0;
        while (options.wantsFrame(n + 1) && !target.stopRequested()) {
            n++;
            if (player != null) {
                Size inited = player.beforeFrame(n);
                if (inited != null) initDone(inited, System.nanoTime());
                if (player.paused()) continue;
            }
            Size size = target.size();
            if (settled(size, System.nanoTime())) reinit(size, n);
            log.setFrame(n);
            long begin = System.nanoTime();
            OrvikLib.step();
            drawnFrames++;
            FrameImage image = options.wantsPng(n) ? FrameImage.read(size.width(), size.height()) : null;
            List<Mismatch> mismatches = List.of();
            String uncheckedWhy = null;
            if (options.verify()) {
                uncheckedWhy = uncheckable(size);
                if (uncheckedWhy == null) {
                    mismatches = atFrame(n, reads.check(oracle, drawnFrames, size.width(), size.height(), image));
                }
                if (!readsTold && reads.chosen() != null) tellReads();
                // A resize within the frame leaves no one size to check it at.
                if (uncheckedWhy == null && !size.equals(target.size())) {
                    uncheckedWhy = "the surface was resized while it was drawn";
                    mismatches = List.of();
                }
                if (uncheckedWhy != null) unchecked++;
            }
            if (!mismatches.isEmpty() && image == null) image = FrameImage.read(size.width(), size.height());
            target.present();
            long end = System.nanoTime();
            times.add(end - begin);
            report.write(frameEvent(n, drawnFrames, end - begin, uncheckedWhy, mismatches));
            if (options.wantsPng(n)) {
                Path png = writePng(image, n);
                pngs.add(png);
                report.write(Json.event("png").put("frame", n).put("file", absolute(png)));
            }
            if (!mismatches.isEmpty()) {
                progress.finish();
                List<Path> failureImages = FailureImages.write(oracle, drawnFrames, image, options.out(),
                        options.frameName(n));
                report.write(Json.event("rejected_frame").put("frame", n).put("observed", absolute(failureImages.get(0)))
                        .put("expected", absolute(failureImages.get(1))).put("difference", absolute(failureImages.get(2))));
                return new Result(drawnFrames, unchecked, end - start, times, pngs, mismatches, failureImages);
            }
            target.framePresented(size, end);
            if (!options.quiet()) progress.frameDone(n, end);
            pace(end);
        }
        progress.finish();
        return new Result(drawnFrames, unchecked, System.nanoTime() - start, times, pngs, List.of(), List.of());
    }

    // The oracle knows the renderer's frames; the host names its own, which a pause moves on alone.
    private static List<Mismatch> atFrame(int frame, List<Mismatch> mismatches) {
        return mismatches.stream().map(m -> new Mismatch(frame, m.probe(), m.expected(), m.observed(), m.tolerance()))
                .toList();
    }

    private void tellReads() {
        readsTold = true;
        if (options.quiet()) return;
        double[] ms = reads.medianMillis();
        printer.line(String.format("orvik: --verify reads %s (%.3f ms a frame for the whole frame, %.3f ms for each"
                + " probe on its own)", reads.chosen(), ms[0], ms[1]));
    }

    // Why the oracle cannot check a frame drawn on a surface of this size, or null when it can.
    private String uncheckable(Size size) {
        if (!size.equals(drawn)) return "drawn for " + drawn + " on a surface of " + size;
        if (oracle == null) return size + " is too small to probe";
        return null;
    }

    // Whether the surface has held a size other than init's for long enough.
    private boolean settled(Size size, long now) {
        if (!size.equals(seen)) {
            seen = size;
            seenSince = now;
        }
        return !size.equals(drawn) && now - seenSince >= SETTLE_NANOS;
    }

    // Between two frames, on the thread the context is current on.
    private void reinit(Size size, int frame) {
        if (!options.quiet()) printer.line("orvik: surface " + size + ": init(" + size.width() + ", " + size.height() + ")");
        report.write(Json.event("resize").put("frame", frame).put("width", size.width()).put("height", size.height()));
        log.setFrame(frame);
        keeper.init(size);
        initDone(size, System.nanoTime());
    }

    // init was given this size: the frames from now on are checked at it.
    private void initDone(Size size, long now) {
        drawn = size;
        seen = size;
        seenSince = now;
        oracle = options.verify() && probeable(size) ? new Oracle(size.width(), size.height(), target.config()) : null;
    }

    private static boolean probeable(Size size) {
        try {
            Probe.forFrame(size.width(), size.height());
            return true;
        } catch (IllegalArgumentException tooSmall) {
            return false;
        }
    }

    // --fps N: frame n is due N frames a second after the last; a late frame
    // moves the schedule on rather than hurrying the frames after it.
    private void pace(long now) {
        if (options.fps() == 0) return;
        nextFrameNanos = Math.max(nextFrameNanos + 1_000_000_000L / options.fps(), now);
        for (long wait = nextFrameNanos - now; wait > 0; wait = nextFrameNanos - System.nanoTime()) {
            LockSupport.parkNanos(wait);
        }
    }

    private Path writePng(FrameImage image, int frame) throws IOException {
        Path file = options.out().resolve(options.frameName(frame) + ".png");
        PngWriter.write(image, file);
        return file;
    }

    private static String absolute(Path file) {
        return file.toAbsolutePath().normalize().toString();
    }

    private Json frameEvent(int frame, int drawnFrames, long nanos, String uncheckedWhy, List<Mismatch> mismatches) {
        Json event = Json.event("frame").put("frame", frame).put("ms", nanos / 1e6);
        if (!options.verify()) return event.put("verdict", "unchecked");
        if (uncheckedWhy != null) return event.put("verdict", "unchecked").put("reason", uncheckedWhy);
        List<Json> failed = new ArrayList<>();
        for (Mismatch m : mismatches) {
            failed.add(new Json().put("probe", m.probe().name()).put("x", m.probe().x()).put("y", m.probe().y())
                    .put("expected", Argb.format(m.expected())).put("observed", Argb.format(m.observed())));
        }
        return event.put("verdict", mismatches.isEmpty() ? "pass" : "fail").put("grey", Oracle.grey(drawnFrames))
                .put("mismatches", failed);
    }
}
