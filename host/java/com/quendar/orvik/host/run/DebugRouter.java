package com.quendar.orvik.host.run;

import com.quendar.orvik.host.console.Printer;
import com.quendar.orvik.host.natives.DebugListener;
import com.quendar.orvik.host.natives.NativeHost;
import com.quendar.orvik.host.output.Report;
import com.quendar.orvik.host.schema.ReportEvent;
import com.quendar.orvik.host.surface.RenderTarget;
import com.quendar.orvik.host.values.GlDebug;
import java.util.ArrayList;
import java.util.List;

/**
 * --gl-debug: starts the driver's KHR_debug output on the target and drains
 * what it queued into the report between frames, each message in the frame
 * it came in; counts them by severity and keeps the first few for the summary.
 */
final class DebugRouter implements DebugListener {
    /** The messages the summary shows. */
    static final int SHOWN = 3;

    /** One the summary shows: its frame and the words of its line. */
    record Shown(int frame, String severity, String source, String type, long id, String text) {}

    private final RenderTarget target;
    private final Report report;
    private final Printer printer;
    private final int[] bySeverity = new int[GlDebug.Severity.values().length];
    private final List<Shown> first = new ArrayList<>();
    private int frame;
    private int total;
    private int dropped;

    private DebugRouter(RenderTarget target, Report report, Printer printer) {
        this.target = target;
        this.report = report;
        this.printer = printer;
    }

    /** With the context current: the output started, and what falls short told in one line. */
    static DebugRouter start(RenderTarget target, Report report, Printer printer) {
        String note = target.startDebugOutput();
        if (note != null) printer.error("orvik: --gl-debug: " + note);
        return new DebugRouter(target, report, printer);
    }

    /** The messages queued until now, as of this frame (0: init's). */
    void drain(int frame) {
        this.frame = frame;
        int lost = target.takeDebugMessages(this);
        if (lost > 0) {
            dropped += lost;
            printer.error("orvik: --gl-debug: " + lost + " driver messages dropped by frame " + frame
                    + ": more came between two frames than the queue holds");
        }
    }

    @Override
    public void message(int source, int type, int id, int severity, byte[] text) {
        String words = NativeHost.text(text);
        GlDebug.Severity s = GlDebug.Severity.of(severity);
        total++;
        if (s != null) bySeverity[s.ordinal()]++;
        if (first.size() < SHOWN) {
            first.add(new Shown(frame, GlDebug.severity(severity), GlDebug.source(source), GlDebug.type(type),
                    Integer.toUnsignedLong(id), words));
        }
        report.glDebug(frame, source, type, id, severity, words);
    }

    int count(GlDebug.Severity severity) {
        return bySeverity[severity.ordinal()];
    }

    int total() {
        return total;
    }

    List<Shown> first() {
        return first;
    }

    int dropped() {
        return dropped;
    }

    ReportEvent.GlDebugCounts counts() {
        return new ReportEvent.GlDebugCounts(count(GlDebug.Severity.HIGH), count(GlDebug.Severity.MEDIUM),
                count(GlDebug.Severity.LOW), count(GlDebug.Severity.NOTIFICATION), dropped);
    }
}
