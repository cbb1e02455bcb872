package com.quendar.orvik.host.report;

import com.quendar.orvik.host.schema.Event;
import com.quendar.orvik.host.values.Verdict;
import java.io.IOException;
import java.io.InputStream;
import java.io.UncheckedIOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Comparator;
import java.util.LinkedHashMap;
import java.util.LinkedHashSet;
import java.util.List;
import java.util.Locale;
import java.util.Map;
import java.util.Objects;
import java.util.Set;
import java.util.function.Function;
import java.util.function.ToDoubleFunction;

/**
 * The page a person reads: one run, or several side by side with each run
 * below. Self-contained: styles inline, pictures as data: URIs, and a
 * content security policy that lets the page load nothing else.
 */
public final class HtmlPage {
    /** Records shown in each of the page's log tables; the report keeps them all. */
    static final int LOG_ROWS = 1000;

    private HtmlPage() {}

    public static String of(List<RunReport> runs) {
        Verdict verdict = runs.size() == 1 ? runs.get(0).verdict() : overall(runs);
        String title = runs.size() == 1 ? "orvik: " + verdict.word() + ", " + runs.get(0).name()
                : "orvik: " + runs.size() + " runs compared, " + verdict.word();
        StringBuilder page = start(title);
        if (runs.size() == 1) {
            run(page, runs.get(0), 0, false);
        } else {
            comparison(page, runs, verdict);
            for (int i = 0; i < runs.size(); i++) run(page, runs.get(i), i, true);
        }
        return page.append("</body></html>\n").toString();
    }

    /** A page's head, with its styles and its policy of loading nothing, up to the body's first line. */
    static StringBuilder start(String title) {
        StringBuilder page = new StringBuilder(64 * 1024);
        page.append("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">")
                .append("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; img-src data:;"
                        + " style-src 'unsafe-inline'\">")
                .append("<title>").append(Html.esc(title)).append("</title><style>").append(STYLE)
                .append("</style></head><body>\n");
        return page;
    }

    // The worst of the runs: Verdict lists them from the worst.
    private static Verdict overall(List<RunReport> runs) {
        return runs.stream().map(RunReport::verdict).min(Comparator.naturalOrder()).orElse(Verdict.PASS);
    }

    private static void comparison(StringBuilder page, List<RunReport> runs, Verdict verdict) {
        long passed = runs.stream().filter(r -> r.verdict() == Verdict.PASS).count();
        banner(page, verdict, "h1", passed + " of " + runs.size() + " runs passed");
        page.append("<section id=\"comparison\"><h2>Runs side by side</h2>")
                .append("<p class=\"note\">Marked: a value other than the first run's. Changes are against the first run.</p>")
                .append("<table class=\"compare\"><thead><tr><th></th>");
        for (int i = 0; i < runs.size(); i++) {
            RunReport run = runs.get(i);
            page.append("<th><a href=\"#run-").append(i + 1).append("\">").append(Html.esc(run.title()))
                    .append("</a><div class=\"file\">").append(Html.esc(shortName(run.file())))
                    .append("</div></th>");
        }
        page.append("</tr></thead><tbody>");
        row(page, runs, "verdict", r -> r.verdict().word(), true);
        if (runs.stream().anyMatch(r -> r.expectation() != null)) {
            row(page, runs, "--expect", r -> r.expectation() != null ? r.expectation() : "-", false);
        }
        row(page, runs, "GL_VERSION", r -> r.setup().glVersion(), false);
        row(page, runs, "GL_VENDOR", r -> r.setup().glVendor(), false);
        row(page, runs, "GL_RENDERER", r -> r.setup().glRenderer(), false);
        row(page, runs, "EGL", r -> r.setup().egl(), false);
        row(page, runs, "EGL config", r -> r.setup().config(), false);
        row(page, runs, "size", r -> r.setup().width() + "x" + r.setup().height(), false);
        extensionsRow(page, runs);
        row(page, runs, "frames", r -> Long.toString(r.frameCount()), false);
        measureRow(page, runs, "frames/s", RunReport::framesPerSecond, "%.0f");
        for (int p : new int[] {50, 95, 99}) measureRow(page, runs, "p" + p, r -> r.percentile(p), null);
        measureRow(page, runs, "CPU ms/frame", r -> cpu(r, false), "%.2f");
        measureRow(page, runs, "GL thread CPU ms/frame", r -> cpu(r, true), "%.2f");
        row(page, runs, "GL errors", r -> Long.toString(r.glErrorCount()), false);
        page.append("</tbody></table></section>\n");
    }

    // As the summary has it, NaN for a run that wrote none.
    private static double cpu(RunReport run, boolean glThread) {
        RunReport.Summary s = run.summary();
        Double ms = s == null ? null : glThread ? s.glThreadCpuMsPerFrame() : s.cpuMsPerFrame();
        return ms == null ? Double.NaN : ms;
    }

    // The file and its folder: runs of --gl all are all report.jsonl, each in its stack's folder.
    static String shortName(Path file) {
        Path absolute = file.toAbsolutePath().normalize();
        Path folder = absolute.getParent() == null ? null : absolute.getParent().getFileName();
        return folder == null ? String.valueOf(absolute.getFileName()) : folder + "/" + absolute.getFileName();
    }

    private static void row(StringBuilder page, List<RunReport> runs, String name, Function<RunReport, String> value,
            boolean verdict) {
        page.append("<tr><th>").append(Html.esc(name)).append("</th>");
        String first = value.apply(runs.get(0));
        for (RunReport run : runs) {
            String v = value.apply(run);
            List<String> classes = new ArrayList<>();
            if (!Objects.equals(v, first)) classes.add("differs");
            if (verdict) classes.add("verdict-" + v);
            page.append("<td").append(classes.isEmpty() ? "" : " class=\"" + String.join(" ", classes) + "\"").append('>')
                    .append(Html.esc(v)).append("</td>");
        }
        page.append("</tr>");
    }

    // Time-like figures with their change against the first run.
    private static void measureRow(StringBuilder page, List<RunReport> runs, String name,
            ToDoubleFunction<RunReport> value, String format) {
        page.append("<tr><th>").append(Html.esc(name)).append("</th>");
        double first = value.applyAsDouble(runs.get(0));
        for (int i = 0; i < runs.size(); i++) {
            double v = value.applyAsDouble(runs.get(i));
            String shown = format == null ? Html.ms(v) : Html.number(v, format);
            page.append("<td class=\"number\">").append(Html.esc(shown));
            if (i > 0 && first > 0 && !Double.isNaN(v)) {
                double change = (v / first - 1) * 100;
                page.append(" <span class=\"change\">").append(String.format(Locale.ROOT, "%+.1f%%", change)).append("</span>");
            }
            page.append("</td>");
        }
        page.append("</tr>");
    }

    private static void extensionsRow(StringBuilder page, List<RunReport> runs) {
        Set<String> first = new LinkedHashSet<>(runs.get(0).setup().extensions());
        page.append("<tr><th>extensions</th>");
        for (RunReport run : runs) {
            Set<String> these = new LinkedHashSet<>(run.setup().extensions());
            List<String> added = these.stream().filter(e -> !first.contains(e)).toList();
            List<String> missing = first.stream().filter(e -> !these.contains(e)).toList();
            boolean differs = !added.isEmpty() || !missing.isEmpty();
            page.append("<td").append(differs ? " class=\"differs\"" : "").append('>').append(these.size());
            if (differs) {
                page.append("<details><summary>+").append(added.size()).append(" −").append(missing.size())
                        .append("</summary><ul class=\"extensions\">");
                for (String e : added) page.append("<li class=\"added\">+ ").append(Html.esc(e)).append("</li>");
                for (String e : missing) page.append("<li class=\"missing\">− ").append(Html.esc(e)).append("</li>");
                page.append("</ul></details>");
            }
            page.append("</td>");
        }
        page.append("</tr>");
    }

    private static void run(StringBuilder page, RunReport run, int index, boolean oneOfSeveral) {
        String id = "run-" + (index + 1);
        page.append("<section class=\"run\" id=\"").append(id).append("\">");
        if (oneOfSeveral) page.append("<h2 class=\"run-title\">").append(Html.esc(run.title())).append("</h2>");
        banner(page, run.verdict(), oneOfSeveral ? "h3" : "h1", run.reason());
        setup(page, run);
        times(page, run);
        rejected(page, run, id);
        glErrors(page, run);
        log(page, run);
        pngs(page, run, id);
        page.append("</section>\n");
    }

    static void banner(StringBuilder page, Verdict verdict, String heading, String reason) {
        page.append("<header class=\"banner verdict-").append(verdict.word()).append("\"><").append(heading)
                .append(" class=\"verdict\">").append(verdict.word().toUpperCase(Locale.ROOT))
                .append("</").append(heading).append("><p class=\"reason\">").append(Html.esc(reason)).append("</p></header>");
    }

    private static void setup(StringBuilder page, RunReport run) {
        RunReport.Setup s = run.setup();
        Map<String, String> facts = new LinkedHashMap<>();
        facts.put("stack", s.stack() != null ? s.stack() : "as the environment selects");
        facts.put("GL_VERSION", s.glVersion());
        facts.put("GL_VENDOR", s.glVendor());
        facts.put("GL_RENDERER", s.glRenderer());
        facts.put("EGL", s.egl());
        facts.put("EGL config", s.config());
        facts.put("size", s.width() + "x" + s.height());
        facts.put("surface", s.surface());
        if (s.command() != null) facts.put("command line", String.join(" ", s.command()));
        if (s.expectRenderer() != null) facts.put("expected renderer", s.expectRenderer());
        if (run.keptFile() != null) facts.put("report", run.keptFile().toString());
        page.append("<section class=\"setup\"><h2>Set-up</h2><table class=\"facts\">");
        for (Map.Entry<String, String> f : facts.entrySet()) {
            page.append("<tr><th>").append(Html.esc(f.getKey())).append("</th><td")
                    .append(f.getKey().equals("command line") ? " class=\"code\"" : "").append('>')
                    .append(Html.esc(f.getValue())).append("</td></tr>");
        }
        page.append("</table><details class=\"extensions\"><summary>").append(s.extensions().size())
                .append(" extensions</summary><ul class=\"extensions\">");
        for (String e : s.extensions()) page.append("<li>").append(Html.esc(e)).append("</li>");
        page.append("</ul></details></section>");
    }

    private static void times(StringBuilder page, RunReport run) {
        page.append("<section class=\"times\"><h2>Frame times</h2><p class=\"figures\">")
                .append(run.frameCount()).append(" frames, ")
                .append(Html.esc(Html.number(run.framesPerSecond(), "%.0f"))).append(" frames/s; p50 ")
                .append(Html.esc(Html.ms(run.percentile(50)))).append(", p95 ").append(Html.esc(Html.ms(run.percentile(95))))
                .append(", p99 ").append(Html.esc(Html.ms(run.percentile(99)))).append("; ").append(run.rejectedCount())
                .append(" rejected; ").append(run.markCount()).append(" resize and lifecycle events; ")
                .append(run.glErrorCount()).append(" GL errors</p><div class=\"plots\">").append(Plots.frameTimes(run))
                .append(Plots.histogram(run)).append("</div></section>");
    }

    private static void rejected(StringBuilder page, RunReport run, String id) {
        for (RunReport.Rejected r : run.rejected()) {
            RunReport.Failure failure = run.rejectedFrames().stream().filter(f -> f.frame() == r.frame())
                    .findFirst().map(RunReport.Frame::failure).orElse(null);
            page.append("<section class=\"rejected\"><h2>Frame ").append(r.frame()).append(" rejected</h2>");
            if (failure != null) {
                page.append("<p class=\"failure\">").append(Html.esc(failure.text())).append("</p>")
                        .append("<p class=\"note\">Box: the largest region of wrong pixels; circle: its first.</p>");
            }
            page.append("<div class=\"triptych\">");
            figure(page, run, r.observed(), "observed", failure);
            figure(page, run, r.expected(), "expected", failure);
            figure(page, run, r.difference(), "difference (white: wrong)", failure);
            page.append("</div>");
            if (failure != null) {
                page.append("<table class=\"failures\"><thead><tr><th>wrong</th><th>largest region</th><th>at</th>")
                        .append("<th>expected</th><th>observed</th></tr></thead><tbody><tr><td>").append(failure.pixels())
                        .append("</td><td>x ").append(failure.left()).append("..").append(failure.right()).append(", y ")
                        .append(failure.top()).append("..").append(failure.bottom()).append(": ")
                        .append(failure.regionPixels()).append("</td><td>(").append(failure.x()).append(", ")
                        .append(failure.y()).append(")</td><td>").append(Html.esc(failure.expected())).append("</td><td>")
                        .append(Html.esc(failure.observed())).append("</td></tr></tbody></table>");
            }
            page.append("</section>");
        }
        long unshown = run.rejectedCount() - run.rejected().size();
        if (unshown > 0) {
            page.append("<section class=\"rejected\"><p class=\"note\">").append(unshown)
                    .append(" more frames rejected, marked on the plot; the report names their images.</p></section>");
        }
    }

    // The picture with the largest wrong region boxed, in the picture's own pixels.
    private static void figure(StringBuilder page, RunReport run, Path file, String caption, RunReport.Failure failure) {
        int w = run.setup().width();
        int h = run.setup().height();
        page.append("<figure class=\"frame-image\"><div class=\"overlaid\">");
        if (!image(page, file, caption)) {
            page.append("</div><figcaption>").append(Html.esc(caption)).append("</figcaption></figure>");
            return;
        }
        page.append("<svg class=\"wrong\" viewBox=\"0 0 ").append(w).append(' ').append(h).append("\">");
        if (failure != null) {
            double r = Math.max(w, h) / 60.0;
            page.append(String.format(Locale.ROOT, "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\"/>"
                    + "<circle cx=\"%.1f\" cy=\"%.1f\" r=\"%.1f\"/>", failure.left(), failure.top(),
                    failure.right() - failure.left() + 1, failure.bottom() - failure.top() + 1, failure.x() + 0.5,
                    failure.y() + 0.5, r));
        }
        page.append("</svg></div><figcaption>").append(Html.esc(caption)).append("</figcaption></figure>");
    }

    // An <img>, or a note when the file is gone, so that every image in the page loads.
    private static boolean image(StringBuilder page, Path file, String alt) {
        String data = Html.pngData(file);
        if (data == null) {
            page.append("<p class=\"missing\">not found: ").append(Html.esc(file.toString())).append("</p>");
            return false;
        }
        page.append("<img src=\"").append(data).append("\" alt=\"").append(Html.esc(alt)).append("\">");
        return true;
    }

    private static void glErrors(StringBuilder page, RunReport run) {
        if (run.glErrorCount() == 0) return;
        page.append("<section class=\"gl-errors\"><h2>GL errors by call</h2><table><thead><tr><th>call</th>")
                .append("<th>error</th><th>times</th><th>first frame</th></tr></thead><tbody>");
        for (RunReport.GlErrors e : run.glErrors()) {
            page.append("<tr><td class=\"code\">").append(Html.esc(e.call())).append("()</td><td>")
                    .append(Html.esc(e.name())).append(" (").append(Html.esc(e.code())).append(")</td><td class=\"number\">")
                    .append(e.times()).append("</td><td class=\"number\">").append(e.firstFrame()).append("</td></tr>");
        }
        page.append("</tbody></table></section>");
    }

    // Error records first, then every record in the order logged.
    private static void log(StringBuilder page, RunReport run) {
        page.append("<section class=\"log\"><h2>Platform log</h2>");
        if (run.errorCount() > 0) {
            page.append("<h3>Errors</h3>");
            logTable(page, run.errorRecords(), run.errorCount());
        }
        page.append("<h3>All ").append(run.logCount()).append(" records</h3>");
        if (run.logCount() > 0) logTable(page, run.log(), run.logCount());
        page.append("</section>");
    }

    private static void logTable(StringBuilder page, List<RunReport.LogRecord> records, long count) {
        page.append("<table class=\"log-records\"><thead><tr><th>frame</th><th></th><th>tag</th><th>text</th></tr>")
                .append("</thead><tbody>");
        for (RunReport.LogRecord r : records.subList(0, Math.min(records.size(), LOG_ROWS))) {
            page.append("<tr class=\"priority-").append(r.letter()).append("\"><td class=\"number\">").append(r.frame())
                    .append("</td><td>").append(r.letter()).append("</td><td>").append(Html.esc(r.tag()))
                    .append("</td><td class=\"code\">").append(Html.esc(r.text() == null ? "" : r.text().stripTrailing()))
                    .append("</td></tr>");
        }
        page.append("</tbody></table>");
        int shown = Math.min(records.size(), LOG_ROWS);
        if (count > shown) {
            page.append("<p class=\"note\">").append(count - shown).append(" more in the report.</p>");
        }
    }

    // A thumbnail that shows the frame at full size while ticked: no script needed.
    private static void pngs(StringBuilder page, RunReport run, String id) {
        if (run.pngs().isEmpty()) return;
        page.append("<section class=\"pngs\"><h2>Frames written</h2><p class=\"note\">Click a frame to see it full size.</p>")
                .append("<div class=\"thumbnails\">");
        int n = 0;
        for (RunReport.Png png : run.pngs()) {
            String box = id + "-png-" + n++;
            page.append("<figure class=\"thumbnail\"><input type=\"checkbox\" id=\"").append(box).append("\"><label for=\"")
                    .append(box).append("\">");
            image(page, png.file(), "frame " + png.frame());
            page.append("</label><figcaption>frame ").append(png.frame()).append("</figcaption></figure>");
        }
        page.append("</div>");
        if (run.pngCount() > run.pngs().size()) {
            page.append("<p class=\"note\">").append(run.pngCount() - run.pngs().size()).append(" more beside the report.</p>");
        }
        page.append("</section>");
    }

    // The page's styles, a resource beside this class in the jar.
    private static final String STYLE = resource("report.css");

    private static String resource(String name) {
        try (InputStream in = HtmlPage.class.getResourceAsStream(name)) {
            if (in == null) throw new IllegalStateException(name + " is missing from the jar");
            return new String(in.readAllBytes(), StandardCharsets.UTF_8).strip();
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        }
    }
}
