package com.quendar.orvik.host.schema;

import com.quendar.orvik.host.values.Verdict;
import java.util.List;

/**
 * The lines of a run's report, one record for each event: the writer and
 * the readers share them, and their fields are the lines' fields, in that
 * order, named in snake case (expectRenderer is expect_renderer); those a
 * record's LEFT_OUT names are left out when null. A field of a primitive
 * type must be there when a line is read; a boxed one may be missing from
 * an older host's line or a hand-made one. A figure that is not finite is
 * written as null.
 */
public sealed interface ReportEvent {
    /** The surface, the EGL config and the GL strings, before init; stack is null unless --gl named one. */
    record Setup(String stack, String surface, int width, int height, Integer frames, Boolean verify,
            String expectRenderer, List<String> command, Egl egl, Config config, Gl gl) implements ReportEvent {
        static final LeftOut LEFT_OUT = LeftOut.of("stack");
    }

    record Egl(String vendor, String version) {}

    /** samples is EGL_SAMPLES, missing from an older host's line (read as 0). */
    record Config(int red, int green, int blue, int alpha, int depth, int stencil, Integer samples) {}

    /** extensions as GL_EXTENSIONS gives them: one string, separated by spaces. */
    record Gl(String version, String vendor, String renderer, String extensions) {}

    /** A platform-log record, in the frame it was logged in (0 for init's); letter is the log's for the priority. */
    record Log(int frame, int priority, String letter, String tag, String text) implements ReportEvent {}

    /** A GL error the renderer logged after a call; code in hex, "0x502". */
    record GlError(int frame, String call, String code, String name) implements ReportEvent {}

    /**
     * A frame and its time: unchecked, with the reason when it was not for
     * the lack of --verify; passed, with the grey cleared to and the pixels
     * checked; or failed, with what was wrong as well. ms is null only in a
     * hand-made line, read as 0.
     */
    record Frame(int frame, Double ms, Verdict verdict, String reason, Float grey,
            Integer checked, Wrong wrong) implements ReportEvent {
        static final LeftOut LEFT_OUT = LeftOut.of("reason", "grey", "checked", "wrong");
    }

    /** pixels wrong in regions, the largest region with its count, its first pixel and what it should have shown. */
    record Wrong(int pixels, Integer regions, Region region, int regionPixels, int x, int y, String expected,
            String observed, String text) {}

    /** Inclusive, left to right and top to bottom. */
    record Region(int left, int top, int right, int bottom) {}

    /** A frame written as a PNG (--png, --png-every), the file absolute. */
    record Png(int frame, String file) implements ReportEvent {}

    /** The images of a frame the oracle rejected, absolute. */
    record RejectedFrame(int frame, String observed, String expected, String difference) implements ReportEvent {}

    /** init called again, before this frame, for the surface's new size. */
    record Resize(int frame, int width, int height) implements ReportEvent {}

    /**
     * A --lifecycle event played before a frame, with the size and the GL
     * objects it left, which are left out while there is no context; a
     * pause=keep has what held its context current (heldBy), the resume
     * after it whether the context then was the one kept (contextKept).
     */
    record Lifecycle(String kind, Integer position, int frame, Integer width, Integer height,
            Integer deletedProgram, Integer programs, Integer shaders, Long rssKb,
            Double ms, String heldBy, Boolean contextKept) implements ReportEvent {
        static final LeftOut LEFT_OUT = LeftOut.of("width", "height", "deletedProgram", "programs", "shaders",
                "heldBy", "contextKept");
    }

    /**
     * The end of a run. One that did not get to the end of its frames has
     * its frames, verdict and reason and what --expect and --retry add, no
     * figures; CPU times are per frame, the process's and the GL thread's;
     * reads is how --verify read the frames; expected is the verdict
     * --expect lists for the run, with its reason; earlierTries what the
     * tries before came to (--retry), left out for none.
     */
    record Summary(Integer frames, Double seconds, Double framesPerSecond, Double p50Ms,
            Double p95Ms, Double p99Ms, Double cpuMsPerFrame,
            Double glThreadCpuMsPerFrame, Integer errorRecords, Integer glErrors,
            Verdict verdict, String reason, String reads, String expected,
            String expectedReason, List<String> earlierTries,
            LifecycleTotals lifecycle) implements ReportEvent {
        static final LeftOut LEFT_OUT = LeftOut.of("seconds", "framesPerSecond", "p50Ms", "p95Ms", "p99Ms",
                "cpuMsPerFrame", "glThreadCpuMsPerFrame", "errorRecords", "glErrors", "reads", "expected",
                "earlierTries", "lifecycle").and("expectedReason", "expected");
    }

    /**
     * What --lifecycle came to: see lifecycle.md. cycles are those that lost
     * the context; the kept ones' fields are left out for a run with none.
     */
    record LifecycleTotals(int events, int maxPrograms, int maxShaders, long firstRssKb, long lastRssKb, int cycles,
            Double cycleMs, Double kbPerCycle, Integer keptCycles, Double keptCycleMs, String heldBy,
            Boolean contextKept) {
        static final LeftOut LEFT_OUT = LeftOut.of("keptCycles").and("keptCycleMs", "keptCycles")
                .and("heldBy", "keptCycles").and("contextKept", "keptCycles");
    }
}
