package com.quendar.orvik.host.run;

import java.io.PrintStream;

/**
 * What a person reads: lines as they come, on stdout, and on a terminal one
 * progress line kept in place below them. Errors go to stderr.
 */
public final class Printer {
    private final PrintStream out;
    private final PrintStream err;
    private final boolean terminal;
    private boolean progressShown;

    public Printer(PrintStream out, PrintStream err, boolean terminal) {
        this.out = out;
        this.err = err;
        this.terminal = terminal;
    }

    boolean terminal() {
        return terminal;
    }

    synchronized void line(String text) {
        clearProgress();
        out.println(text);
    }

    synchronized void error(String text) {
        clearProgress();
        out.flush();
        err.println(text);
    }

    /** Replaces the progress line on a terminal; elsewhere it is one more line. */
    synchronized void progress(String text) {
        if (!terminal) {
            out.println(text);
            return;
        }
        out.print("\r" + text + "\033[K");
        out.flush();
        progressShown = true;
    }

    synchronized void clearProgress() {
        if (!progressShown) return;
        out.print("\r\033[K");
        progressShown = false;
    }
}
