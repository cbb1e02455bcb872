package com.quendar.orvik.host.run;

import com.quendar.orvik.host.console.Printer;
import com.quendar.orvik.host.natives.LogListener;
import com.quendar.orvik.host.natives.NativeHost;
import com.quendar.orvik.host.output.Report;
import com.quendar.orvik.host.output.RunNote;
import com.quendar.orvik.host.output.WriteFailedException;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * Takes the platform log's records as they are logged: prints each as the log
 * itself would ("I/tag: text"; with --quiet the error records only), puts it
 * in the report, and counts the error records and the GL errors the renderer
 * reports through it. A record comes from inside the library: a report that
 * cannot be written is kept here, for the frame loop to throw between calls.
 */
public final class LogRouter implements LogListener {
    /** The renderer's one way of reporting a GL error. */
    private static final Pattern GL_ERROR = Pattern.compile("after (\\w+)\\(\\) glError \\(0x(\\p{XDigit}+)\\)");

    private final Printer printer;
    private final Report report;
    private final boolean quiet;
    private final RunNote note;
    private int frame; // 0 while init runs
    private int glErrors;
    private int errorRecords;
    private WriteFailedException failure;

    /** note: where the run's parent learns the frame, should the GL take the process down in it. */
    public LogRouter(Printer printer, Report report, boolean quiet, RunNote note) {
        this.printer = printer;
        this.report = report;
        this.quiet = quiet;
        this.note = note;
    }

    /** Records logged from now on belong to this frame. */
    void setFrame(int frame) {
        this.frame = frame;
        note.frame(frame);
    }

    public int glErrors() {
        return glErrors;
    }

    /** Records of error priority or above, such as "Could not create program.". */
    int errorRecords() {
        return errorRecords;
    }

    /** Throws what stopped a record from reaching the report, once the library has returned. */
    void rethrowFailure() {
        if (failure != null) throw failure;
    }

    @Override
    public void record(int priority, byte[] tagBytes, byte[] textBytes) {
        String tag = NativeHost.text(tagBytes);
        String text = NativeHost.text(textBytes);
        char letter = NativeHost.priorityLetter(priority);
        boolean error = letter == 'E' || letter == 'F';
        if (error) errorRecords++;
        if (!quiet || error) printer.note(letter + "/" + tag + ": " + stripNewline(text));
        toReport(() -> report.log(frame, priority, letter, tag, text));
        Matcher m = GL_ERROR.matcher(text);
        while (m.find()) {
            glErrors++;
            int code = Integer.parseInt(m.group(2), 16);
            String name = NativeHost.glErrorName(code);
            toReport(() -> report.glError(frame, m.group(1), code, name != null ? name : "unknown GL error"));
        }
    }

    private void toReport(Runnable event) {
        if (failure != null) return;
        try {
            event.run();
        } catch (WriteFailedException e) {
            failure = e;
        }
    }

    private static String stripNewline(String text) {
        return text.endsWith("\n") ? text.substring(0, text.length() - 1) : text;
    }
}
