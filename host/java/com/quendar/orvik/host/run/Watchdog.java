package com.quendar.orvik.host.run;

import com.quendar.orvik.host.console.Printer;
import com.quendar.orvik.host.output.RunNote;
import com.quendar.orvik.host.process.Signals;
import com.quendar.orvik.host.values.Call;
import com.quendar.orvik.host.values.ExitCode;
import com.quendar.orvik.host.values.Verdict;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicBoolean;
import java.util.function.IntUnaryOperator;

/**
 * Ends a run whose thread does not come back: a call into EGL, the renderer
 * or the GL that takes longer than --timeout (twice that for EGL's set-up
 * and teardown, init, the first frame and a lifecycle event, which compile
 * and allocate), or a frame that does not end within Signals.GRACE_SECONDS
 * of a signal. It works from a thread of its own, so a thread stuck in native code is no obstacle: it
 * writes the summary the run would have, says the verdict and ends the
 * process. Whichever of it and the run comes to the end first says it.
 */
public final class Watchdog {
    // A second signal cuts the grace the first gave to this.
    private static final long GRACE_MILLIS = Signals.GRACE_SECONDS * 1000L;
    private static final long AGAIN_MILLIS = 1_000;
    private static final long TICK_MILLIS = 100;

    /**
     * Writes the summary and prints the verdict of a run the watchdog ends,
     * which would exit with exit; gives the status it exits with (--expect
     * may make it 0). The run's thread is stuck.
     */
    public interface Ending {
        int end(Verdict verdict, String reason, int exit);
    }

    // The call the run's thread is in, from when, in which frame; null between calls.
    private record InCall(Call call, int frame, long since) {}

    private final long timeoutNanos; // 0: no timeout
    private final int timeoutSeconds;
    private final IntUnaryOperator afterEnd;
    private final AtomicBoolean ended = new AtomicBoolean();
    private volatile InCall inCall;
    private volatile Ending ending;
    private volatile RunNote note = RunNote.NONE;
    private volatile long stopBy = Long.MAX_VALUE; // once a signal came
    private volatile int exitOnceEnded = ExitCode.OK;

    /**
     * timeoutSeconds 0: no timeout. afterEnd makes what is made of the
     * report once it ends (the pages), given the exit status, and gives the
     * status to exit with. printer says the verdict of a run that has no
     * report yet.
     */
    public Watchdog(int timeoutSeconds, Printer printer, IntUnaryOperator afterEnd) {
        this.timeoutSeconds = timeoutSeconds;
        this.timeoutNanos = TimeUnit.SECONDS.toNanos(timeoutSeconds);
        this.afterEnd = afterEnd;
        this.ending = (verdict, reason, exit) -> {
            printer.result("orvik: verdict: " + reason);
            return exit;
        };
        Signals.listen(signal -> {
            long now = System.nanoTime();
            long by = now + TimeUnit.MILLISECONDS.toNanos(stopBy == Long.MAX_VALUE ? GRACE_MILLIS : AGAIN_MILLIS);
            if (by < stopBy) stopBy = by;
        });
        Thread thread = new Thread(this::watch, "orvik-watchdog");
        thread.setDaemon(true);
        thread.start();
    }

    /** A watchdog that never ends a run, for tests of what is watched. */
    static Watchdog none(Printer printer) {
        return new Watchdog(0, printer, exit -> exit);
    }

    /** From now on the run's report says how it ended; the note names the call it is in. */
    void ending(Ending ending, RunNote note) {
        this.ending = ending;
        this.note = note;
    }

    /** The run's thread calls this now, in this frame (0: init, before it: set-up). */
    void enter(Call call, int frame) {
        note.call(call);
        inCall = new InCall(call, frame, System.nanoTime());
    }

    /** The run's thread is back from its call. */
    void leave() {
        inCall = null;
    }

    /**
     * The run's thread has its summary to write, which ends the run with
     * exit; false when the watchdog ends it already, and then the thread
     * waits for the process to end. Its teardown is still watched.
     */
    boolean claimEnd(int exit) {
        exitOnceEnded = exit;
        if (ended.compareAndSet(false, true)) return true;
        while (true) {
            try {
                Thread.sleep(Long.MAX_VALUE);
            } catch (InterruptedException e) {
                // the process is ending
            }
        }
    }

    private void watch() {
        while (true) {
            try {
                Thread.sleep(TICK_MILLIS);
            } catch (InterruptedException e) {
                return;
            }
            long now = System.nanoTime();
            InCall in = inCall;
            if (ended.get()) {
                // The run said its verdict; a teardown that hangs keeps it from its exit.
                if (in != null && in.call() == Call.TEARDOWN && timeoutNanos > 0 && now - in.since() > bound(in)) {
                    Runtime.getRuntime().halt(exitOnceEnded);
                }
                continue;
            }
            if (in != null && timeoutNanos > 0 && now - in.since() > bound(in)) {
                long seconds = TimeUnit.NANOSECONDS.toSeconds(bound(in));
                end(Verdict.TIMEOUT, ExitCode.TIMEOUT, "TIMEOUT " + where(in) + ": " + in.call().label()
                        + " did not return within " + seconds + " s (--timeout " + timeoutSeconds + ")");
            }
            Signals.Received signal = Signals.first();
            if (signal != null && now > stopBy) {
                String stuck = in == null ? "" : " in " + in.call().label();
                end(Verdict.INTERRUPTED, signal.exitCode(), "interrupted by " + signal.describe() + ": "
                        + (in != null && in.frame() > 0 ? "frame " + in.frame() : "the run") + " did not end"
                        + stuck + " within " + Signals.GRACE_SECONDS + " s of it");
            }
        }
    }

    private long bound(InCall in) {
        boolean starting = in.frame() <= 1 || in.call() == Call.SETUP || in.call() == Call.INIT
                || in.call() == Call.LIFECYCLE || in.call() == Call.TEARDOWN;
        return starting ? 2 * timeoutNanos : timeoutNanos;
    }

    private static String where(InCall in) {
        return in.frame() > 0 ? "at frame " + in.frame() : in.call() == Call.SETUP ? "while EGL was set up" : "in init";
    }

    private void end(Verdict verdict, int exit, String reason) {
        if (!ended.compareAndSet(false, true)) return;
        int status = exit;
        try {
            status = afterEnd.applyAsInt(ending.end(verdict, reason, exit));
        } catch (RuntimeException e) {
            System.err.println("orvik: " + e.getMessage());
        } finally {
            System.out.flush();
            System.err.flush();
            Runtime.getRuntime().halt(status);
        }
    }
}
