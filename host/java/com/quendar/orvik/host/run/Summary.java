package com.quendar.orvik.host.run;

import com.quendar.orvik.host.console.Printer;
import com.quendar.orvik.host.lifecycle.LifecycleTally;
import com.quendar.orvik.host.oracle.FrameReads;
import com.quendar.orvik.host.output.Report;
import com.quendar.orvik.host.process.ParentLink;
import com.quendar.orvik.host.values.Decimals;
import com.quendar.orvik.host.values.Expectations;
import com.quendar.orvik.host.values.ReadPlan;
import com.quendar.orvik.host.values.RunOptions;
import com.quendar.orvik.host.values.Words;
import com.quendar.orvik.host.values.GlDebug;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.stream.Collectors;

/** The end of a run: frames, frames/s, frame times, GL errors, where the PNGs are, and the verdict. */
final class Summary {
    private final RunOptions options;
    private final int glErrors;
    private final int errorRecords;
    private final FrameLoop.Result result;
    private final LifecycleTally lifecycle; // null without --lifecycle
    private final DebugRouter debug; // null without --gl-debug
    private final Judgement verdict;
    private final double seconds;
    private final double framesPerSecond;
    private final double p50;
    private final double p95;
    private final double p99;
    private final double cpuMillis;
    private final double glThreadCpuMillis;

    Summary(RunOptions options, int glErrors, int errorRecords, FrameLoop.Result result, LifecycleTally lifecycle,
            DebugRouter debug) {
        this.options = options;
        this.debug = debug;
        this.glErrors = glErrors;
        this.errorRecords = errorRecords;
        this.result = result;
        this.lifecycle = lifecycle;
        this.verdict = Judgement.of(glErrors, errorRecords, result, lifecycle).afterTries(ParentLink.earlierTries());
        this.seconds = result.wallNanos() / 1e9;
        this.framesPerSecond = result.frames() / seconds;
        this.p50 = result.times().percentileMillis(50);
        this.p95 = result.times().percentileMillis(95);
        this.p99 = result.times().percentileMillis(99);
        this.cpuMillis = result.cpu().processMillisPerFrame(result.frames());
        this.glThreadCpuMillis = result.cpu().glThreadMillisPerFrame(result.frames());
    }

    Judgement verdict() {
        return verdict;
    }

    /** A rejected frame's wrong pixels and images on stderr, the rest on stdout. */
    void print(Printer printer, Expectations.Expected expected) {
        if (result.wrong() != null) printer.error("orvik: " + result.wrong().describe());
        if (!result.failureImages().isEmpty()) printer.error("orvik: wrote " + names(result.failureImages()));
        String paused = Judgement.paused(result);
        printer.result("orvik: " + Words.count(result.frames(), "frame") + (paused.isEmpty() ? "" : " drawn" + paused
                + ",") + " in " + Decimals.fixed(seconds, 2) + " s, "
                + Decimals.fixed(framesPerSecond, 0) + " frames/s; frame time p50 " + Decimals.fixed(p50, 2)
                + " ms, p95 " + Decimals.fixed(p95, 2) + " ms, p99 " + Decimals.fixed(p99, 2) + " ms"
                + (Double.isNaN(cpuMillis) ? "" : "; cpu " + Decimals.fixed(cpuMillis, 2) + " ms/frame, GL thread "
                        + Decimals.fixed(glThreadCpuMillis, 2)));
        printer.result("orvik: GL errors logged: " + glErrors);
        if (errorRecords > 0) printer.result("orvik: error records logged: " + errorRecords);
        if (debug != null) printDebug(printer);
        if (lifecycle != null) printLifecycle(printer);
        if (result.reads() != null) printer.result("orvik: --verify " + coverage(result.reads()));
        String unblended = result.reads() == null ? null : result.reads().unblendedEdges();
        if (unblended != null) printer.result("orvik: " + unblended);
        if (!result.pngs().isEmpty()) {
            printer.result("orvik: PNGs in " + options.out().toAbsolutePath().normalize() + ": " + fileNames(result.pngs()));
        }
        if (options.reportAsked()) printer.result("orvik: report in " + options.report().toAbsolutePath().normalize());
        printer.result("orvik: verdict: " + Expectations.Expected.say(expected, verdict.verdict(), verdict.reason()));
    }

    /** --trace's line, once the trace is whole and renamed: "orvik: trace run.trace: 30 frames, 55847 bytes". */
    static String traceLine(Path trace, int frames, long bytes) {
        return "orvik: trace " + trace + ": " + Words.count(frames, "frame") + ", " + bytes + " bytes";
    }

    void report(Report report) {
        report.summary(result.frames(), seconds, framesPerSecond, p50, p95, p99, cpuMillis, glThreadCpuMillis,
                errorRecords, glErrors,
                verdict.verdict(), verdict.reason(), lifecycle,
                result.reads() != null ? result.reads().plan() : null, debug == null ? null : debug.counts());
    }

    // "orvik: GL debug messages: 2 (high 1, notification 1)", then the first few as the driver worded them.
    private void printDebug(Printer printer) {
        List<String> counts = new ArrayList<>();
        for (GlDebug.Severity s : GlDebug.Severity.values()) {
            if (debug.count(s) > 0) counts.add(s.word() + " " + debug.count(s));
        }
        if (debug.dropped() > 0) counts.add(debug.dropped() + " dropped");
        printer.result("orvik: GL debug messages: " + debug.total() + (counts.isEmpty() ? "" : " ("
                + String.join(", ", counts) + ")"));
        for (DebugRouter.Shown m : debug.first()) {
            printer.result("orvik:   " + (m.frame() == 0 ? "init" : "frame " + m.frame()) + ": " + m.severity() + " "
                    + m.source() + " " + m.type() + " " + m.id() + ": " + m.text());
        }
        if (debug.total() > debug.first().size()) {
            printer.result("orvik:   ... " + (debug.total() - debug.first().size()) + " more"
                    + (options.reportAsked() ? " in the report" : ""));
        }
    }

    // What was read and checked: every pixel read is.
    private String coverage(FrameReads reads) {
        // Every frame whole (a replay's, or --full-check 1): no plan had a part in it.
        if (result.frames() > 0 && reads.wholeCount() >= result.frames()) {
            return "checked every pixel of every frame, " + reads.framePixels() + " a frame, each checked whole ("
                    + Decimals.fixed(reads.wholeMillis(), 2) + " ms each)";
        }
        String whole = "";
        if (reads.wholeCount() > 0) {
            whole = "; " + Words.count(reads.wholeCount(), "frame") + " read and checked whole beside: " + reads.wholeFrames().stream()
                    .map(String::valueOf).collect(Collectors.joining(", "))
                    + (reads.wholeCount() > reads.wholeFrames().size() ? ", ..." : "") + " (" + Decimals.fixed(
                    reads.wholeMillis(), 2) + " ms each to read and check)";
        }
        return "checked every pixel it read, " + reads.pixelsPerFrame() + " of " + reads.framePixels()
                + " a frame on average: " + reads.plan().description() + " (--reads " + reads.plan().word() + "); "
                + (reads.everyPixelWithinFrames() ? "every pixel" : "not every pixel") + " within each "
                + ReadPlan.FRAMES + " frames" + whole;
    }

    private void printLifecycle(Printer printer) {
        String kinds = lifecycle.kinds().entrySet().stream().map(e -> e.getKey().label() + " " + e.getValue())
                .collect(Collectors.joining(", "));
        printer.result("orvik: lifecycle: " + Words.count(lifecycle.events(), "event") + " (" + kinds
                + "); after each, at most " + Words.count(lifecycle.maxPrograms(), "program") + " and "
                + Words.count(lifecycle.maxShaders(), "shader") + " alive; resident memory " + lifecycle.firstKb()
                + " kB after the first, " + lifecycle.lastKb() + " kB after the last");
        if (lifecycle.keptCycles() > 0) printKept(printer);
        int cycles = lifecycle.cycles();
        if (cycles == 0) return;
        String time = Decimals.fixed(lifecycle.cycleMillis(), 2) + " ms" + (cycles == 1 ? "" : " each");
        // A growth per cycle needs a cycle to be measured from and one after it.
        String memory = lifecycle.growthFrom() == 0 ? "too few for a resident memory per cycle"
                : "resident memory " + Decimals.signed(lifecycle.kilobytesPerCycle(), 1) + " kB per cycle from cycle "
                        + lifecycle.growthFrom() + " to " + cycles;
        printer.result("orvik: pause/resume: " + Words.count(cycles, "cycle") + ", " + time + "; " + memory);
    }

    // Each kept cycle's resume checks that its context is the one kept; the first that is not fails the run.
    private void printKept(Printer printer) {
        int kept = lifecycle.keptCycles();
        String time = Decimals.fixed(lifecycle.keptCycleMillis(), 2) + " ms" + (kept == 1 ? "" : " each");
        String found = lifecycle.contextNotKept() == null
                ? "the same context after each resume, current " + lifecycle.heldBy().word() + " while paused"
                : "not the same context after event " + lifecycle.contextNotKept().resume().position();
        printer.result("orvik: pause=keep/resume: " + Words.count(kept, "cycle") + ", " + time + "; " + found);
    }

    private static String names(List<Path> files) {
        return files.stream().map(Path::toString).collect(Collectors.joining(", "));
    }

    private static String fileNames(List<Path> files) {
        return files.stream().map(f -> f.getFileName().toString()).collect(Collectors.joining(" "));
    }
}
