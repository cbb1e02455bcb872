package com.quendar.orvik.host.run;

import com.quendar.orvik.host.cli.ExitCode;
import com.quendar.orvik.host.cli.RunOptions;
import com.quendar.orvik.host.lifecycle.LifecycleEvent;
import com.quendar.orvik.host.lifecycle.LifecycleTally;
import com.quendar.orvik.host.oracle.Mismatch;
import com.quendar.orvik.host.oracle.Oracle;
import com.quendar.orvik.host.output.Json;
import com.quendar.orvik.host.output.Report;
import java.nio.file.Path;
import java.util.List;
import java.util.stream.Collectors;

/** The end of a run: frames, frames/s, frame times, GL errors, where the PNGs are, and the verdict. */
final class Summary {
    private final RunOptions options;
    private final Oracle oracle; // null without --verify
    private final int glErrors;
    private final FrameLoop.Result result;
    private final LifecycleTally lifecycle; // null without --lifecycle

    Summary(RunOptions options, Oracle oracle, int glErrors, FrameLoop.Result result, LifecycleTally lifecycle) {
        this.options = options;
        this.oracle = oracle;
        this.glErrors = glErrors;
        this.result = result;
        this.lifecycle = lifecycle;
    }

    /** Prints the summary, records it in the report and returns the exit code. */
    int print(Printer printer, Report report) {
        for (Mismatch m : result.mismatches()) printer.error("orvik: " + m.describe());
        if (!result.failureImages().isEmpty()) printer.error("orvik: wrote " + names(result.failureImages()));

        double seconds = result.wallNanos() / 1e9;
        double fps = result.frames() / seconds;
        FrameTimes times = result.times();
        double p50 = times.percentileMillis(50);
        double p95 = times.percentileMillis(95);
        double p99 = times.percentileMillis(99);
        String verdict = verdict();
        printer.line(String.format("orvik: %d frames in %.2f s, %.0f frames/s; frame time p50 %.2f ms, p95 %.2f ms,"
                + " p99 %.2f ms", result.frames(), seconds, fps, p50, p95, p99));
        printer.line("orvik: GL errors logged: " + glErrors);
        if (lifecycle != null) printLifecycle(printer);
        if (!result.pngs().isEmpty()) {
            printer.line("orvik: PNGs in " + options.out().toAbsolutePath().normalize() + ": " + fileNames(result.pngs()));
        }
        if (options.report() != null) printer.line("orvik: report in " + options.report().toAbsolutePath().normalize());
        printer.line("orvik: verdict: " + verdict);
        Json summary = Json.event("summary").put("frames", result.frames()).put("seconds", seconds)
                .put("frames_per_second", fps).put("p50_ms", p50).put("p95_ms", p95).put("p99_ms", p99)
                .put("gl_errors", glErrors).put("verdict", failed() ? "fail" : oracle == null ? "unchecked" : "pass")
                .put("reason", verdict);
        if (lifecycle != null) summary.put("lifecycle", lifecycleJson());
        report.write(summary);
        return failed() ? ExitCode.FAILED : ExitCode.OK;
    }

    private void printLifecycle(Printer printer) {
        String kinds = lifecycle.kinds().entrySet().stream().map(e -> e.getKey().label() + " " + e.getValue())
                .collect(Collectors.joining(", "));
        printer.line("orvik: lifecycle: " + lifecycle.events() + " events (" + kinds + "); after each, at most "
                + lifecycle.maxPrograms() + " program(s) and " + lifecycle.maxShaders() + " shader(s) alive;"
                + " resident memory " + lifecycle.firstKb() + " kB after the first, " + lifecycle.lastKb()
                + " kB after the last");
        if (lifecycle.cycles() > 0) {
            printer.line(String.format("orvik: pause/resume: %d cycles, %.2f ms each; resident memory %+.1f kB per"
                    + " cycle", lifecycle.cycles(), lifecycle.cycleMillis(), lifecycle.kilobytesPerCycle()));
        }
    }

    private Json lifecycleJson() {
        return new Json().put("events", lifecycle.events()).put("max_programs", lifecycle.maxPrograms())
                .put("max_shaders", lifecycle.maxShaders()).put("first_rss_kb", lifecycle.firstKb())
                .put("last_rss_kb", lifecycle.lastKb()).put("cycles", lifecycle.cycles())
                .put("cycle_ms", lifecycle.cycleMillis()).put("kb_per_cycle", lifecycle.kilobytesPerCycle());
    }

    // A GL error fails the run whether or not the frames were checked, and so
    // does a context left with more than one program.
    private boolean failed() {
        return !result.mismatches().isEmpty() || glErrors > 0 || lifecycle != null && lifecycle.tooManyPrograms() != null;
    }

    private String verdict() {
        if (!result.mismatches().isEmpty()) {
            return "FAIL at frame " + result.mismatches().get(0).frame() + ": " + result.mismatches().size() + " of "
                    + oracle.probes().size() + " probes wrong";
        }
        if (glErrors > 0) return "FAIL: the log received " + glErrors + " GL errors";
        if (lifecycle != null && lifecycle.tooManyPrograms() != null) {
            LifecycleEvent e = lifecycle.tooManyPrograms();
            return "FAIL: more than one program alive after --lifecycle event " + e.position() + " (" + e.text()
                    + "), " + lifecycle.maxPrograms() + " at most";
        }
        if (oracle == null) return "not verified (--verify checks every frame)";
        String pass = "PASS, " + (result.frames() - result.unchecked()) + " frames matched the oracle at "
                + oracle.probes().size() + " points each";
        if (result.unchecked() == 0) return pass;
        return pass + "; " + result.unchecked() + " unchecked, drawn while the window was resized or too small to probe";
    }

    private static String names(List<Path> files) {
        return files.stream().map(Path::toString).collect(Collectors.joining(", "));
    }

    private static String fileNames(List<Path> files) {
        return files.stream().map(f -> f.getFileName().toString()).collect(Collectors.joining(" "));
    }
}
