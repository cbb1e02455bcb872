package com.quendar.orvik.host.run;

import com.quendar.orvik.host.values.ExitCode;
import com.quendar.orvik.host.values.ReadPlan;
import com.quendar.orvik.host.values.Verdict;
import com.quendar.orvik.host.values.Words;
import com.quendar.orvik.host.values.LifecycleEvent;
import com.quendar.orvik.host.lifecycle.LifecycleTally;
import com.quendar.orvik.host.oracle.FrameReads;
import com.quendar.orvik.host.process.ParentLink;
import java.util.List;
import java.util.Locale;

/**
 * What a run that got to its frames comes to: its verdict, the exit status,
 * and the reason a person reads. A failure found before the run was stopped stands.
 */
record Judgement(Verdict verdict, int exitCode, String reason) {
    private static final String GL_ERROR = "GL error";
    private static final String ERROR_RECORD = "error record";

    /** The result's reads are null without --verify; lifecycle is null without --lifecycle. */
    static Judgement of(int glErrors, int errorRecords, FrameLoop.Result result, LifecycleTally lifecycle) {
        if (result.wrong() != null) return fail("FAIL at " + result.wrong().describe());
        // What the log says went wrong fails the run whether or not the frames
        // were checked, and so does a context left with more than one program
        // or one that a pause was to keep and did not.
        if (glErrors > 0 && errorRecords > 0) {
            return fail("FAIL: the log received " + Words.count(glErrors, GL_ERROR) + " and "
                    + Words.count(errorRecords, ERROR_RECORD));
        }
        if (glErrors > 0) return fail("FAIL: the log received " + Words.count(glErrors, GL_ERROR));
        if (errorRecords > 0) return fail("FAIL: the log received " + Words.count(errorRecords, ERROR_RECORD));
        if (lifecycle != null && lifecycle.tooManyPrograms() != null) {
            LifecycleEvent e = lifecycle.tooManyPrograms();
            return fail("FAIL: more than one program alive after --lifecycle event " + e.position() + " (" + e.text()
                    + "), " + lifecycle.maxPrograms() + " at most");
        }
        if (lifecycle != null && lifecycle.contextNotKept() != null) {
            LifecycleTally.NotKept n = lifecycle.contextNotKept();
            return fail("FAIL: --lifecycle event " + n.pause().position() + " (" + n.pause().text() + ") kept no"
                    + " context: after event " + n.resume().position() + " (" + n.resume().text() + ") the program"
                    + " built before the pause was gone");
        }
        FrameReads reads = result.reads();
        String within = reads == null ? "" : ", " + (reads.everyPixelWithinFrames() ? "every pixel" : "not every pixel")
                + " within each " + ReadPlan.FRAMES + " frames";
        String checked = Words.count(result.frames() - result.unchecked(), "frame") + " checked";
        String paused = paused(result);
        if (result.stop() != null) {
            return new Judgement(Verdict.INTERRUPTED, result.stop().exitCode(), result.stop().why() + " after "
                    + Words.count(result.frames(), "frame") + (paused.isEmpty() ? "" : " drawn" + paused)
                    + (reads == null ? "" : "; " + checked + within) + unchecked(result));
        }
        if (reads == null) {
            return new Judgement(Verdict.UNCHECKED, ExitCode.OK, Verdict.UNCHECKED.word().toUpperCase(Locale.ROOT)
                    + ", " + Words.count(result.frames(), "frame") + " drawn" + paused + ", none verified (--no-verify)");
        }
        return new Judgement(Verdict.PASS, ExitCode.OK, "PASS, " + checked + paused + within + unchecked(result));
    }

    /** ", 10 paused" after a count of frames when a pause left frames undrawn, else nothing. */
    static String paused(FrameLoop.Result result) {
        return result.paused() == 0 ? "" : ", " + result.paused() + " paused";
    }

    /**
     * A pass after tries that did not pass is a flake:
     * "PASS (flaky: crash at frame 10, then pass), 202 frames checked, ...".
     */
    Judgement afterTries(List<String> earlier) {
        String pass = Verdict.PASS.word().toUpperCase(Locale.ROOT);
        if (verdict != Verdict.PASS || earlier.isEmpty() || !reason.startsWith(pass)) return this;
        return new Judgement(verdict, exitCode, pass + " " + ParentLink.flaky(earlier) + reason.substring(pass.length()));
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
