package com.quendar.orvik.host.run;

import com.quendar.orvik.host.values.ExitCode;
import com.quendar.orvik.host.values.ReadPlan;
import com.quendar.orvik.host.values.Verdict;
import com.quendar.orvik.host.values.LifecycleEvent;
import com.quendar.orvik.host.lifecycle.LifecycleTally;
import com.quendar.orvik.host.oracle.FrameReads;
import java.util.List;
import java.util.Locale;

/**
 * What a run that got to its frames comes to: its verdict, the exit status,
 * and the reason a person reads. A failure found before the run was stopped stands.
 */
record Judgement(Verdict verdict, int exitCode, String reason) {
    /** The result's reads are null without --verify; lifecycle is null without --lifecycle. */
    static Judgement of(int glErrors, int errorRecords, FrameLoop.Result result, LifecycleTally lifecycle) {
        if (result.wrong() != null) return fail("FAIL at " + result.wrong().describe());
        // What the log says went wrong fails the run whether or not the frames
        // were checked, and so does a context left with more than one program.
        if (glErrors > 0 && errorRecords > 0) {
            return fail("FAIL: the log received " + glErrors + " GL errors and " + errorRecords + " error records");
        }
        if (glErrors > 0) return fail("FAIL: the log received " + glErrors + " GL errors");
        if (errorRecords > 0) return fail("FAIL: the log received " + errorRecords + " error records");
        if (lifecycle != null && lifecycle.tooManyPrograms() != null) {
            LifecycleEvent e = lifecycle.tooManyPrograms();
            return fail("FAIL: more than one program alive after --lifecycle event " + e.position() + " (" + e.text()
                    + "), " + lifecycle.maxPrograms() + " at most");
        }
        FrameReads reads = result.reads();
        String checked = reads == null ? "" : (result.frames() - result.unchecked()) + " frames checked, "
                + (reads.everyPixelWithinFrames() ? "every pixel" : "not every pixel") + " within each "
                + ReadPlan.FRAMES + " frames";
        if (result.stop() != null) {
            return new Judgement(Verdict.INTERRUPTED, result.stop().exitCode(), result.stop().why() + " after "
                    + result.frames() + " frames" + (reads == null ? "" : "; " + checked) + unchecked(result));
        }
        if (reads == null) {
            return new Judgement(Verdict.UNCHECKED, ExitCode.OK, Verdict.UNCHECKED.word().toUpperCase(Locale.ROOT)
                    + ", " + result.frames() + " frames drawn, none verified (--no-verify)");
        }
        return new Judgement(Verdict.PASS, ExitCode.OK, "PASS, " + checked + unchecked(result));
    }

    /**
     * A pass after tries that did not pass is a flake:
     * "PASS (flaky: crash at frame 10, then pass), 202 frames checked, ...".
     */
    Judgement afterTries(List<String> earlier) {
        String pass = Verdict.PASS.word().toUpperCase(Locale.ROOT);
        if (verdict != Verdict.PASS || earlier.isEmpty() || !reason.startsWith(pass)) return this;
        return new Judgement(verdict, exitCode, pass + " (flaky: " + String.join(", then ", earlier) + ", then "
                + Verdict.PASS.word() + ")" + reason.substring(pass.length()));
    }

    private static Judgement fail(String reason) {
        return new Judgement(Verdict.FAIL, ExitCode.FAILED, reason);
    }

    private static String unchecked(FrameLoop.Result result) {
        if (result.unchecked() == 0) return "";
        return "; " + result.unchecked() + " unchecked, drawn while the window was resized, or at a size past the GL's"
                + " viewport";
    }
}
