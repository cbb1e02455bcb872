package com.quendar.orvik.host.run;

import com.quendar.orvik.host.cli.ExitCode;
import com.quendar.orvik.host.lifecycle.LifecycleEvent;
import com.quendar.orvik.host.lifecycle.LifecycleTally;
import com.quendar.orvik.host.oracle.Oracle;

/** What a run that drew frames comes to: failed or not, checked or not, and the reason a person reads. */
record Verdict(boolean failed, boolean checked, String reason) {
    /** oracle is null without --verify, lifecycle without --lifecycle. */
    static Verdict of(Oracle oracle, int glErrors, FrameLoop.Result result, LifecycleTally lifecycle) {
        if (!result.mismatches().isEmpty()) {
            return new Verdict(true, true, "FAIL at frame " + result.mismatches().get(0).frame() + ": "
                    + result.mismatches().size() + " of " + oracle.probes().size() + " probes wrong");
        }
        // A GL error fails the run whether or not the frames were checked, and
        // so does a context left with more than one program.
        boolean checked = oracle != null;
        if (glErrors > 0) return new Verdict(true, checked, "FAIL: the log received " + glErrors + " GL errors");
        if (lifecycle != null && lifecycle.tooManyPrograms() != null) {
            LifecycleEvent e = lifecycle.tooManyPrograms();
            return new Verdict(true, checked, "FAIL: more than one program alive after --lifecycle event "
                    + e.position() + " (" + e.text() + "), " + lifecycle.maxPrograms() + " at most");
        }
        if (!checked) return new Verdict(false, false, "not verified (--verify checks every frame)");
        String pass = "PASS, " + (result.frames() - result.unchecked()) + " frames matched the oracle at "
                + oracle.probes().size() + " points each";
        if (result.unchecked() == 0) return new Verdict(false, true, pass);
        return new Verdict(false, true, pass + "; " + result.unchecked()
                + " unchecked, drawn while the window was resized or too small to probe");
    }

    /** "pass", "fail" or "unchecked", as the report says it. */
    String word() {
        return failed ? "fail" : checked ? "pass" : "unchecked";
    }

    int exitCode() {
        return failed ? ExitCode.FAILED : ExitCode.OK;
    }
}
