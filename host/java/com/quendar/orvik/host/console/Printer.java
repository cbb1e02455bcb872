package com.quendar.orvik.host.console;

import com.quendar.orvik.host.output.WriteFailedException;
import java.io.IOException;
import java.io.OutputStream;
import java.io.PrintStream;
import java.nio.charset.Charset;

/**
 * What a person reads. The results (the summary and the verdict) go to
 * stdout, so that "orvik > result.txt" keeps them; what the run is doing (the
 * platform log, set-up, progress) and errors go to stderr. On a terminal one
 * progress line is kept in place below the rest of stderr.
 */
public final class Printer {
    private final OutputStream out;
    private final PrintStream err;
    private final boolean terminal;
    private boolean progressShown;

    /** terminal: stderr is a terminal that takes escape codes. A failed write to out throws WriteFailedException. */
    public Printer(OutputStream out, PrintStream err, boolean terminal) {
        this.out = out;
        this.err = err;
        this.terminal = terminal;
    }

    boolean terminal() {
        return terminal;
    }

    /** A line of the results, on stdout. */
    public synchronized void result(String text) {
        clearProgress();
        try {
            out.write((text + "\n").getBytes(Charset.defaultCharset()));
            out.flush();
        } catch (IOException e) {
            throw new WriteFailedException("the standard output", e);
        }
    }

    /** What the run is doing, on stderr. */
    public synchronized void note(String text) {
        clearProgress();
        err.println(text);
    }

    /** What went wrong, on stderr; printed with --quiet too. */
    public synchronized void error(String text) {
        note(text);
    }

    /** Replaces the progress line on a terminal; elsewhere it is one more line. */
    synchronized void progress(String text) {
        if (!terminal) {
            err.println(text);
            return;
        }
        err.print("\r" + text + "\033[K");
        err.flush();
        progressShown = true;
    }

    synchronized void clearProgress() {
        if (!progressShown) return;
        err.print("\r\033[K");
        err.flush();
        progressShown = false;
    }
}
