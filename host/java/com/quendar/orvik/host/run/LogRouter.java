package com.quendar.orvik.host.run;

import com.quendar.orvik.host.natives.LogListener;
import com.quendar.orvik.host.natives.NativeHost;
import com.quendar.orvik.host.output.Report;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * Takes the platform log's records as they are logged: prints each as the log
 * itself would ("I/tag: text"), puts it in the report, and counts the GL
 * errors the renderer reports through it.
 */
public final class LogRouter implements LogListener {
    /** The renderer's one way of reporting a GL error. */
    private static final Pattern GL_ERROR = Pattern.compile("after (\\w+)\\(\\) glError \\(0x(\\p{XDigit}+)\\)");

    private final Printer printer;
    private final Report report;
    private final boolean quiet;
    private int frame; // 0 while init runs
    private int glErrors;

    public LogRouter(Printer printer, Report report, boolean quiet) {
        this.printer = printer;
        this.report = report;
        this.quiet = quiet;
    }

    /** Records logged from now on belong to this frame. */
    void setFrame(int frame) {
        this.frame = frame;
    }

    public int glErrors() {
        return glErrors;
    }

    @Override
    public void record(int priority, byte[] tagBytes, byte[] textBytes) {
        String tag = NativeHost.text(tagBytes);
        String text = NativeHost.text(textBytes);
        if (!quiet) printer.line(NativeHost.priorityLetter(priority) + "/" + tag + ": " + stripNewline(text));
        report.log(frame, priority, tag, text);
        Matcher m = GL_ERROR.matcher(text);
        while (m.find()) {
            glErrors++;
            int code = Integer.parseInt(m.group(2), 16);
            String name = NativeHost.glErrorName(code);
            report.glError(frame, m.group(1), code, name != null ? name : "unknown GL error");
        }
    }

    private static String stripNewline(String text) {
        return text.endsWith("\n") ? text.substring(0, text.length() - 1) : text;
    }
}
