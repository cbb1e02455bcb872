package com.quendar.orvik.host.run;

import com.quendar.orvik.host.console.Printer;
import com.quendar.orvik.host.console.Progress;
import com.quendar.orvik.host.surface.RenderTarget;
import com.quendar.orvik.host.process.Signals;
import com.quendar.orvik.host.values.Call;
import com.quendar.orvik.host.values.ExitCode;
import com.quendar.orvik.host.values.ReadPlan;
import com.quendar.orvik.host.values.FrameTimes;
import com.quendar.orvik.host.values.RunOptions;
import com.quendar.orvik.host.values.Size;
import com.quendar.orvik.host.lifecycle.ProgramKeeper;
import com.quendar.orvik.host.natives.GraphicsException;
import com.quendar.orvik.host.natives.NativeHost;
import com.quendar.orvik.host.output.FailureImages;
import com.quendar.orvik.host.oracle.FrameImage;
import com.quendar.orvik.host.oracle.FrameReads;
import com.quendar.orvik.host.oracle.WrongPixels;
import com.quendar.orvik.host.output.PngWriter;
import com.quendar.orvik.host.output.Report;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;

/**
 * The frames after init: step, read back what is asked for, let the oracle
 * check the frame before it is presented, present. Stops at the first frame
 * the oracle rejects, after the frames asked for, when the target asks, when
 * SIGINT or SIGTERM came (after the frame being drawn), or when the target
 * is lost.
 * When the surface takes a new size, init is called with it between two
 * frames once the size has settled. --lifecycle's events are played before
 * the frames they name; while paused, frames come and go undrawn, and the
 * renderer's own count of frames, which sets the grey, stands still.
 */
final class FrameLoop {
    private final RunOptions options;
    private final RenderTarget target;
    private final LogRouter log;
    private final DebugRouter debug; // null without --gl-debug
    private final Report report;
    private final Printer printer;
    private final ProgramKeeper keeper;
    private final LifecyclePlayer player; // null without --lifecycle
    private final Size initSize;
    private final FrameVerifier verifier; // null without --verify
    private final Watchdog watchdog;
    private final FrameSource source;

    /** plan is how --verify reads the frames back, null without it. */
    FrameLoop(RunOptions options, RenderTarget target, Size initSize, ReadPlan plan, LogRouter log, DebugRouter debug,
            Report report, Printer printer, ProgramKeeper keeper, LifecyclePlayer player, Watchdog watchdog,
            FrameSource source) {
        this.watchdog = watchdog;
        this.debug = debug;
        this.source = source;
        this.options = options;
        this.target = target;
        this.log = log;
        this.report = report;
        this.printer = printer;
        this.keeper = keeper;
        this.player = player;
        this.initSize = initSize;
        this.verifier = plan != null ? new FrameVerifier(target, initSize, plan) : null;
    }

    /**
     * How the frames went: frames counts those drawn, paused those that came
     * undrawn between a pause and its resume; wrong is null and
     * failureImages empty unless a frame was rejected. With --verify,
     * unchecked counts the frames drawn while the surface's size differed
     * from init's, and reads how the others were read (null without it).
     */
    record Result(int frames, int paused, int unchecked, long wallNanos, FrameTimes times, List<Path> pngs, WrongPixels wrong,
            List<Path> failureImages, Stop stop, FrameReads reads, CpuTime cpu) {}

    /** CPU time over the frames, in ns: the whole process's (the GL's own threads too) and the GL thread's; -1: not known. */
    record CpuTime(long processNanos, long glThreadNanos) {
        static final CpuTime UNKNOWN = new CpuTime(-1, -1);

        /** Per frame, in ms; NaN when not known. */
        double processMillisPerFrame(int frames) {
            return processNanos < 0 || frames == 0 ? Double.NaN : processNanos / 1e6 / frames;
        }

        double glThreadMillisPerFrame(int frames) {
            return glThreadNanos < 0 || frames == 0 ? Double.NaN : glThreadNanos / 1e6 / frames;
        }
    }

    /** Why the frames stopped before the run was done: "interrupted by SIGINT", "interrupted: the window ...". */
    record Stop(String why, int exitCode) {}

    // The run's state from frame to frame, set up by run().
    private FrameTimes times;
    private List<Path> pngs;
    private int unchecked;
    private long start;
    private SurfaceSize surface;
    private Pacer pacer;
    private Progress progress;
    private int n;
    private int drawnFrames;
    private int pausedFrames;
    private FrameImage wholeImage;
    private long processCpuFrom;
    private long threadCpuFrom;

    Result run() {
        times = new FrameTimes();
        pngs = new ArrayList<>();
        start = System.nanoTime();
        processCpuFrom = NativeHost.processCpuNanos();
        threadCpuFrom = NativeHost.threadCpuNanos();
        surface = new SurfaceSize(initSize, start);
        pacer = new Pacer(options.fps(), start);
        progress = new Progress(printer, options.frames(), start);
        // A frame is a call of its own, with all its work: the JIT compiles a
        // method after some thousands of calls, but a loop within one only
        // after tens of thousands of turns, which would leave a minute of
        // frames with this loop's work interpreted.
        while (true) {
            Result last = frame();
            if (last != null) return last;
        }
    }

    // Frame n + 1, or the end of the run before it: null when the run goes on to the next.
    private Result frame() {
        Stop stop = null;
        if (!options.wantsFrame(n + 1) || target.stopRequested() || (stop = stop()) != null) return ended(stop);
        n++;
        if (player != null) {
            watchdog.enter(Call.LIFECYCLE, n);
            Size inited = player.beforeFrame(n);
            watchdog.leave();
            log.rethrowFailure();
            if (inited != null) initialised(surface, inited);
            if (player.paused()) {
                pausedFrames++;
                return null;
            }
        }
        Size size = target.size();
        if (surface.settled(size, System.nanoTime())) reinit(surface, size, n);
        log.setFrame(n);
        long begin = System.nanoTime();
        watchdog.enter(Call.STEP, n);
        FrameImage given = source.step();
        watchdog.enter(Call.READ, n);
        log.rethrowFailure();
        drawnFrames++;
        boolean readWhole = given == null && (options.wantsPng(n) || verifier != null && options.wantsFullCheck(n));
        long readFrom = System.nanoTime();
        FrameImage image = given != null ? given : readWhole ? whole(size).read() : null;
        FrameVerifier.Check check = verifier != null
                ? verifier.check(n, drawnFrames, surface.drawn(), size, image) : FrameVerifier.Check.NONE;
        if ((readWhole || given != null) && verifier != null) verifier.reads().wholeTook(System.nanoTime() - readFrom);
        if (check.unchecked()) unchecked++;
        WrongPixels wrong = check.wrong();
        if (wrong != null && image == null) {
            // What a part of the frame showed wrong, told of the whole frame.
            image = whole(size).read();
            WrongPixels inWhole = verifier.wrongInWhole(n, drawnFrames, image);
            if (inWhole != null) wrong = inWhole;
        }
        watchdog.enter(Call.SWAP, n);
        // A window destroyed under the frame changes what it shows before its loss is seen.
        Stop lostUnder = wrong != null ? lostStop(true) : null;
        if (lostUnder == null) lostUnder = present(image != null || check.pixels() > 0);
        watchdog.leave();
        if (lostUnder != null) {
            if (check.unchecked()) unchecked--;
            drawnFrames--;
            return ended(lostUnder);
        }
        long end = System.nanoTime();
        times.add(end - begin);
        // Before the frame's line, as its log records and GL errors are.
        if (debug != null) debug.drain(n);
        report.frame(n, drawnFrames, end - begin, options.verify(), check.uncheckedWhy(), check.pixels(), wrong);
        if (options.wantsPng(n)) {
            Path png = writePng(image, n);
            pngs.add(png);
            report.png(n, png);
        }
        if (wrong != null) {
            progress.finish();
            List<Path> failureImages = FailureImages.write(verifier.oracle(), drawnFrames, image, wrong, options.out(),
                    options.frameName(n));
            report.rejectedFrame(n, failureImages.get(0), failureImages.get(1), failureImages.get(2));
            return new Result(drawnFrames, pausedFrames, unchecked, end - start, times, pngs, wrong, failureImages,
                    null, reads(), cpu());
        }
        target.framePresented(size, end);
        if (!options.quiet()) progress.frameDone(n, end);
        pacer.await(end);
        return null;
    }

    // The frames stopped, as asked or with the reason; no frame was rejected.
    private Result ended(Stop stop) {
        progress.finish();
        if (stop != null) printer.error("orvik: " + stop.why());
        return new Result(drawnFrames, pausedFrames, unchecked, System.nanoTime() - start, times, pngs, null,
                List.of(), stop, reads(), cpu());
    }

    // A window gone from under the frame ends the run as such, not as an EGL failure.
    private Stop present(boolean readBack) {
        try {
            target.present(readBack);
            return null;
        } catch (GraphicsException e) {
            Stop lost = lostStop(true);
            if (lost == null) throw e;
            return lost;
        }
    }

    private Stop stop() {
        Signals.Received signal = Signals.first();
        if (signal != null) return new Stop("interrupted by " + signal.describe(), signal.exitCode());
        return lostStop(false);
    }

    private Stop lostStop(boolean confirm) {
        String lost = target.lost(confirm);
        return lost != null ? new Stop("interrupted: " + lost, ExitCode.WINDOW_LOST) : null;
    }

    private CpuTime cpu() {
        long process = NativeHost.processCpuNanos();
        long thread = NativeHost.threadCpuNanos();
        return new CpuTime(process < 0 || processCpuFrom < 0 ? -1 : process - processCpuFrom,
                thread < 0 || threadCpuFrom < 0 ? -1 : thread - threadCpuFrom);
    }

    private FrameReads reads() {
        return verifier != null ? verifier.reads() : null;
    }

    // Between two frames, on the thread the context is current on.
    private void reinit(SurfaceSize surface, Size size, int frame) {
        if (!options.quiet()) printer.note("orvik: surface " + size + ": init(" + size.width() + ", " + size.height() + ")");
        report.resize(frame, size.width(), size.height());
        log.setFrame(frame);
        watchdog.enter(Call.INIT, frame);
        source.init(keeper, size);
        watchdog.leave();
        log.rethrowFailure();
        initialised(surface, size);
    }

    // init was given this size: the frames from now on are checked at it.
    private void initialised(SurfaceSize surface, Size size) {
        surface.initialised(size, System.nanoTime());
        wholeImage = null; // a new context may read in another order
        if (verifier != null) verifier.initialised(size);
    }

    // The image whole frames are read into, made anew for a new size or context.
    private FrameImage whole(Size size) {
        if (wholeImage == null || wholeImage.width() != size.width() || wholeImage.height() != size.height()) {
            wholeImage = new FrameImage(size.width(), size.height());
        }
        return wholeImage;
    }

    private Path writePng(FrameImage image, int frame) {
        Path file = options.out().resolve(options.frameName(frame) + ".png");
        PngWriter.write(image, target.config(), file);
        return file;
    }
}
