package com.quendar.orvik.host.report;

import com.google.gson.JsonElement;
import com.google.gson.JsonObject;
import com.google.gson.JsonParseException;
import com.google.gson.JsonParser;
import com.quendar.orvik.host.schema.Event;
import com.quendar.orvik.host.schema.FrameLine;
import com.quendar.orvik.host.schema.ReportEvent;
import com.quendar.orvik.host.schema.ReportJson;
import com.quendar.orvik.host.values.Expectations;
import java.io.IOException;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.List;

/**
 * A report's lines into its RunReport: each as ReportEvent's record of it,
 * then what the pages show of it. A line that is not one of ours is refused
 * with its number and what is wrong with it.
 */
final class ReportReading {
    private ReportReading() {}

    static RunReport read(Path file) throws IOException {
        try (ReportLines lines = new ReportLines(file)) {
            if (!lines.next()) throw new NotAReportException(file + " is not an orvik report: it is empty");
            JsonObject first = parse(file, lines.text(), 1, lines.cut() && lines.gzipCut());
            if (first == null) {
                throw new NotAReportException(file + " is not an orvik report: its gzip data ends inside line 1,"
                        + " before the run's setup is whole");
            }
            JsonElement name = first.get(Event.FIELD);
            if (name == null || !name.isJsonPrimitive() || !Event.SETUP.word().equals(name.getAsString())) {
                throw new NotAReportException(file + " is not an orvik report: its first line is not a setup event");
            }
            RunReport run = new RunReport(file, setup(file, first));
            while (lines.next()) {
                int number = lines.number();
                if (!lines.cut() && frameLine(run, lines.bytes(), lines.start(), lines.length())) continue;
                // A run killed mid-write leaves its last line short: what came before still counts.
                JsonObject event = parse(file, lines.text(), number, lines.cut());
                if (event == null) {
                    run.cutShort();
                    continue;
                }
                try {
                    add(run, event);
                } catch (RuntimeException e) {
                    throw notOurs(file, number, "an event not as orvik writes one (" + e.getMessage() + ")");
                }
            }
            run.read();
            return run;
        }
    }

    // The frame events are nearly every line of a long report: FrameLine
    // reads those as Report writes them, the general reading the rest.
    private static boolean frameLine(RunReport run, byte[] b, int start, int length) {
        ReportEvent.Frame f = FrameLine.read(b, start, length, false);
        if (f == null) return false;
        run.addFrame(new RunReport.Frame(f.frame(), f.ms(), f.verdict(), null));
        return true;
    }

    private static void add(RunReport run, JsonObject event) {
        String name = text(event, Event.FIELD);
        if (name == null) throw new IllegalArgumentException("no event name");
        Event kind = Event.of(name);
        if (kind == null) return; // an event of a newer host: the page shows what it knows
        ReportEvent line = ReportJson.read(event, kind.type());
        switch (kind) {
            case LOG -> {
                ReportEvent.Log r = (ReportEvent.Log) line;
                run.kept().addLog(new RunReport.LogRecord(r.frame(), r.priority(), letter(r.letter()), r.tag(), r.text()));
            }
            case GL_ERROR -> {
                ReportEvent.GlError e = (ReportEvent.GlError) line;
                run.kept().addGlError(e.frame(), e.call(), e.code(), e.name());
            }
            case FRAME -> run.addFrame(frame((ReportEvent.Frame) line));
            case RESIZE -> {
                ReportEvent.Resize r = (ReportEvent.Resize) line;
                run.addMark(new RunReport.Mark(r.frame(), Event.RESIZE, r.width() + "x" + r.height(), null));
            }
            case LIFECYCLE -> run.addMark(lifecycle((ReportEvent.Lifecycle) line));
            case PNG -> run.kept().addPng(((ReportEvent.Png) line).frame(), ((ReportEvent.Png) line).file());
            case REJECTED_FRAME -> {
                ReportEvent.RejectedFrame r = (ReportEvent.RejectedFrame) line;
                run.kept().addRejected(r.frame(), r.observed(), r.expected(), r.difference());
            }
            case SUMMARY -> {
                ReportEvent.Summary s = (ReportEvent.Summary) line;
                run.ended(new RunReport.Summary(s.verdict(), s.reason(), s.frames(), s.framesPerSecond(), s.p50Ms(), s.p95Ms(),
                        s.p99Ms(), s.cpuMsPerFrame(), s.glThreadCpuMsPerFrame(), s.glErrors(),
                        Expectations.Expected.of(s.expected(), s.expectedReason()), s.earlierTries()));
            }
            case SETUP -> {} // a report's first line, read before the rest
        }
    }

    private static RunReport.Frame frame(ReportEvent.Frame f) {
        ReportEvent.Wrong w = f.wrong();
        RunReport.Failure failure = w == null ? null : new RunReport.Failure(w.text(), w.pixels(), w.region().left(), w.region().top(),
                w.region().right(), w.region().bottom(), w.regionPixels(), w.x(), w.y(), w.expected(), w.observed());
        return new RunReport.Frame(f.frame(), f.ms() == null ? 0 : f.ms(), f.verdict(), failure);
    }

    // The event's kind and the surface size it left, e.g. "rotate 800x480", or what held a kept context,
    // "pause=keep surfaceless"; the host keeps one program alive in a context that stays, so more after an
    // event is a leak on our side, and a kept context that another took the place of is no context kept.
    private static RunReport.Mark lifecycle(ReportEvent.Lifecycle e) {
        if (e.kind() == null) throw new IllegalArgumentException("no \"kind\"");
        String what = e.width() != null && e.height() != null ? e.kind() + " " + e.width() + "x" + e.height() : e.kind();
        if (e.heldBy() != null) what += " " + e.heldBy();
        Integer programs = e.programs();
        String problem = programs != null && programs > 1 ? programs + " GL programs alive after it, not one"
                : Boolean.FALSE.equals(e.contextKept()) ? "not the context kept at the pause before it" : null;
        return new RunReport.Mark(e.frame(), Event.LIFECYCLE, what, problem);
    }

    private static RunReport.Setup setup(Path file, JsonObject event) {
        try {
            ReportEvent.Setup s = ReportJson.read(event, ReportEvent.Setup.class);
            ReportEvent.Config c = s.config();
            String extensions = s.gl().extensions();
            return new RunReport.Setup(s.stack(), s.surface(), s.width(), s.height(), s.egl().vendor(), s.egl().version(),
                    c.red(), c.green(), c.blue(), c.alpha(), c.depth(), c.stencil(),
                    c.samples() == null ? 0 : c.samples(), s.gl().version(),
                    s.gl().vendor(), s.gl().renderer(),
                    extensions == null || extensions.isBlank() ? List.of()
                            : Arrays.asList(extensions.trim().split("\\s+")),
                    s.command(), s.expectRenderer());
        } catch (RuntimeException e) {
            throw notOurs(file, 1, "a setup event not as orvik writes one (" + e.getMessage() + ")");
        }
    }

    // Null for a line cut short at the end of the file; anything else that is not a JSON object is not ours.
    private static JsonObject parse(Path file, String line, int number, boolean mayBeCut) {
        try {
            JsonElement element = JsonParser.parseString(line);
            if (element.isJsonObject()) return element.getAsJsonObject();
        } catch (JsonParseException e) {
            if (mayBeCut) return null;
        }
        throw notOurs(file, number, "not a JSON object");
    }

    private static NotAReportException notOurs(Path file, int line, String what) {
        return new NotAReportException(file + " is not an orvik report: line " + line + " is " + what);
    }

    private static char letter(String text) {
        return text != null && text.length() == 1 ? text.charAt(0) : '?';
    }

    private static String text(JsonObject o, String key) {
        JsonElement e = o.get(key);
        if (e == null || e.isJsonNull()) return null;
        if (!e.isJsonPrimitive()) throw new IllegalArgumentException("\"" + key + "\" is not a string");
        return e.getAsString();
    }
}
