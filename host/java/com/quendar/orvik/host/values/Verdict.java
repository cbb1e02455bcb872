package com.quendar.orvik.host.values;

/**
 * What a run or a frame comes to, with the word the report writes for it and
 * the exit status it gives (a signal's own status for an interrupted run).
 * Listed from the worst: a page of several runs shows the first any has.
 */
public enum Verdict {
    /** The GL died under the run: the server went away, or the driver aborted or crashed in a frame. */
    CRASH("crash", ExitCode.CRASHED),
    /** A call into the renderer or the GL did not return within --timeout. */
    TIMEOUT("timeout", ExitCode.TIMEOUT),
    /** A frame was rejected, the log received errors, or a check before the frames failed. */
    FAIL("fail", ExitCode.FAILED),
    /** An output could not be written. */
    ERROR("error", ExitCode.OUTPUT),
    /** A signal or a lost window stopped the run before its last frame; also a report that ends early. */
    INTERRUPTED("interrupted", ExitCode.INTERRUPTED),
    /** Drawn, not checked: without verification, or a frame drawn at another size than init was given. */
    UNCHECKED("unchecked", ExitCode.OK),
    PASS("pass", ExitCode.OK);

    private final String word;
    private final int exitCode;

    Verdict(String word, int exitCode) {
        this.word = word;
        this.exitCode = exitCode;
    }

    /** The word the report, the page and the JUnit XML use. */
    public String word() {
        return word;
    }

    public int exitCode() {
        return exitCode;
    }

    /** Whether the run or frame failed: a page shows it as failed, the JUnit XML as a failure or an error. */
    public boolean failed() {
        return this == CRASH || this == TIMEOUT || this == FAIL;
    }

    /** Every verdict's word, from the worst: "crash, timeout, ...". */
    public static String words() {
        return String.join(", ", java.util.Arrays.stream(values()).map(Verdict::word).toList());
    }

    /** The verdict of a word, or null for a word that is none. */
    public static Verdict of(String word) {
        for (Verdict v : values()) {
            if (v.word.equals(word)) return v;
        }
        return null;
    }
}
