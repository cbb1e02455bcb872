package com.quendar.orvik.host.report;

import com.quendar.orvik.host.schema.Event;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Locale;
import java.util.function.LongToDoubleFunction;

/**
 * The two plots, as inline SVG: frame time over the run and its histogram.
 * Both put time on a log scale: a first frame of 40 ms and frames of 0.6 ms
 * stay readable on one axis.
 */
final class Plots {
    static final int WIDTH = 760;
    static final int HEIGHT = 240;
    private static final int LEFT = 56;
    private static final int RIGHT = 16;
    private static final int TOP = 24;
    /** The histogram's percentiles are labelled above its bars, a row each. */
    private static final int HISTOGRAM_TOP = 52;
    private static final int BOTTOM = 36;
    /** Up to this many resize and lifecycle events each is a line across the plot; past it, ticks by column. */
    private static final int MARK_LINES = 100;
    /** Up to this many resize and lifecycle marks are labelled; past it they are lines only. */
    private static final int LABELS = 16;
    private static final int BINS = 40;
    /** Up to this many frames each also gets a dot, so that a run of one frame shows. */
    private static final int DOTS = 60;

    private Plots() {}

    static String frameTimes(RunReport run) {
        if (run.frameCount() == 0) return "<p class=\"none\">No frame was drawn.</p>";
        int first = run.firstFrame();
        int last = run.lastFrame();
        LogScale y = LogScale.of(run.minMs(), run.maxMs(), HEIGHT - BOTTOM, TOP);
        LongToDoubleFunction x = f -> LEFT + position(first, last, f);
        Timeline.Column[] columns = run.columns();
        int count = columns.length;

        StringBuilder svg = open("frame-time-plot", "Frame time over the run: frames " + first + " to " + last);
        y.axis(svg, LEFT, WIDTH - RIGHT);
        frameAxis(svg, first, last, x);
        svg.append("<text class=\"label\" x=\"").append(LEFT).append("\" y=\"14\">ms per frame (log scale)</text>");

        List<RunReport.Frame> frames = run.frames();
        if (frames != null) {
            svg.append("<path class=\"series\" d=\"");
            char op = 'M';
            for (RunReport.Frame f : frames) {
                svg.append(String.format(Locale.ROOT, "%c%.1f %.1f", op, x.applyAsDouble(f.frame()), y.at(f.ms())));
                op = 'L';
            }
            svg.append("\"/>");
            if (frames.size() <= DOTS) {
                for (RunReport.Frame f : frames) {
                    svg.append(String.format(Locale.ROOT, "<circle class=\"point\" cx=\"%.1f\" cy=\"%.1f\" r=\"3\"/>",
                            x.applyAsDouble(f.frame()), y.at(f.ms())));
                }
            }
        } else {
            ranges(svg, columns, y);
        }

        // Over the frames, so that a long run's dense line does not hide them;
        // many events are a tick per column along the axis, not lines across the plot.
        if (run.markCount() <= MARK_LINES) {
            marks(svg, run.marks(), x);
        } else {
            for (int c = 0; c < count; c++) {
                Timeline.Column col = columns[c];
                if (col == null || col.events() == 0) continue;
                svg.append(String.format(Locale.ROOT, "<line class=\"mark events\" x1=\"%d\" x2=\"%d\" y1=\"%d\""
                        + " y2=\"%d\"><title>%d resize and lifecycle events in frames %d to %d</title></line>", LEFT + c,
                        LEFT + c, HEIGHT - BOTTOM - 7, HEIGHT - BOTTOM, col.events(), col.firstFrame(), col.lastFrame()));
            }
        }
        if (run.rejectedCount() == run.rejectedFrames().size()) {
            for (RunReport.Frame f : run.rejectedFrames()) {
                svg.append(String.format(Locale.ROOT, "<circle class=\"failed\" cx=\"%.1f\" cy=\"%.1f\" r=\"6\">"
                        + "<title>frame %d rejected</title></circle>", x.applyAsDouble(f.frame()), y.at(f.ms()), f.frame()));
            }
        } else {
            for (int c = 0; c < count; c++) {
                Timeline.Column col = columns[c];
                if (col == null || col.rejected() == 0) continue;
                svg.append(String.format(Locale.ROOT, "<circle class=\"failed\" cx=\"%d\" cy=\"%.1f\" r=\"6\">"
                        + "<title>%d frames rejected in frames %d to %d</title></circle>", LEFT + c, y.at(col.max()),
                        col.rejected(), col.firstFrame(), col.lastFrame()));
            }
        }
        return svg.append("</svg>").toString();
    }

    /** The frame-time plot's pixel columns: a column of the run's timeline each. */
    static Timeline.Column[] columns(Timeline timeline, long first, long last) {
        return timeline.columns(WIDTH - LEFT - RIGHT + 1, f -> (int) position(first, last, f));
    }

    // A frame's distance from the plot's left edge, in pixels.
    private static double position(long first, long last, long frame) {
        return (frame - first) / (double) Math.max(last - first, 1) * (WIDTH - LEFT - RIGHT);
    }

    private static void marks(StringBuilder svg, List<RunReport.Mark> marks, LongToDoubleFunction x) {
        for (RunReport.Mark m : marks) {
            double mx = x.applyAsDouble(m.frame());
            svg.append(String.format(Locale.ROOT, "<line class=\"mark %s\" x1=\"%.1f\" x2=\"%.1f\" y1=\"%d\" y2=\"%d\">"
                    + "<title>%s</title></line>", m.kind().word(), mx, mx, TOP, HEIGHT - BOTTOM,
                    Html.esc("frame " + m.frame() + ": " + m.kind().word() + " " + m.what()
                            + (m.problem() == null ? "" : "; " + m.problem()))));
        }
        if (marks.size() > LABELS) return;
        int row = 0;
        for (RunReport.Mark m : marks) {
            svg.append(String.format(Locale.ROOT, "<text class=\"mark-label\" x=\"%.1f\" y=\"%d\">%s</text>",
                    x.applyAsDouble(m.frame()) + 3, TOP + 10 + 11 * (row++ % 3),
                    Html.esc(m.kind() == Event.RESIZE ? m.kind().word() + " " + m.what() : m.what())));
        }
    }

    static String histogram(RunReport run) {
        if (run.frameCount() == 0) return "";
        LogScale xs = LogScale.of(run.minMs(), run.maxMs(), LEFT, WIDTH - RIGHT);
        long[] counts = new long[BINS];
        run.times().bins((ms, frames) -> counts[Math.min((int) (xs.fraction(ms) * BINS), BINS - 1)] += frames);
        long most = Arrays.stream(counts).max().orElse(1);

        StringBuilder svg = open("histogram", "Histogram of frame times with p50, p95 and p99");
        xs.horizontalAxis(svg, HEIGHT - BOTTOM, HISTOGRAM_TOP);
        svg.append("<text class=\"label\" x=\"").append(LEFT).append("\" y=\"14\">frames per bin, of ")
                .append(run.frameCount()).append(" (most: ").append(most).append(")</text>");
        double plotHeight = HEIGHT - BOTTOM - HISTOGRAM_TOP;
        double binWidth = (WIDTH - LEFT - RIGHT) / (double) BINS;
        for (int b = 0; b < BINS; b++) {
            if (counts[b] == 0) continue;
            double h = Math.max(1, counts[b] / (double) most * plotHeight);
            svg.append(String.format(Locale.ROOT, "<rect class=\"bin\" x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\">"
                    + "<title>%d frames</title></rect>", LEFT + b * binWidth + 0.5, HEIGHT - BOTTOM - h,
                    binWidth - 1, h, counts[b]));
        }
        int row = 0;
        for (int p : new int[] {50, 95, 99}) {
            double v = run.percentile(p);
            if (Double.isNaN(v)) continue;
            double px = xs.at(v);
            svg.append(String.format(Locale.ROOT, "<line class=\"percentile p%d\" x1=\"%.1f\" x2=\"%.1f\" y1=\"%d\" y2=\"%d\"/>"
                    + "<text class=\"percentile-label\" x=\"%.1f\" y=\"%d\">p%d %s</text>", p, px, px,
                    HISTOGRAM_TOP - 30 + 12 * row, HEIGHT - BOTTOM, px + 3, HISTOGRAM_TOP - 22 + 12 * row, p,
                    Html.esc(Html.ms(v))));
            row++;
        }
        return svg.append("</svg>").toString();
    }

    // Too many frames for a point each: per pixel column the range from the
    // fastest to the slowest frame, and the median as the line.
    private static void ranges(StringBuilder svg, Timeline.Column[] columns, LogScale y) {
        StringBuilder range = new StringBuilder("<path class=\"range\" d=\"");
        StringBuilder median = new StringBuilder("<path class=\"series\" d=\"");
        char op = 'M';
        for (int c = 0; c < columns.length; c++) {
            Timeline.Column col = columns[c];
            if (col == null || col.frames() == 0) continue;
            range.append(String.format(Locale.ROOT, "M%d %.1fL%d %.1f", LEFT + c, y.at(col.max()), LEFT + c,
                    y.at(col.min()) + 0.5));
            median.append(String.format(Locale.ROOT, "%c%d %.1f", op, LEFT + c, y.at(col.median())));
            op = 'L';
        }
        svg.append(range).append("\"/>").append(median).append("\"/>");
    }

    private static StringBuilder open(String cssClass, String title) {
        return new StringBuilder().append("<svg class=\"plot ").append(cssClass).append("\" viewBox=\"0 0 ")
                .append(WIDTH).append(' ').append(HEIGHT).append("\" width=\"").append(WIDTH).append("\" height=\"")
                .append(HEIGHT).append("\" role=\"img\"><title>").append(Html.esc(title)).append("</title>");
    }

    private static void frameAxis(StringBuilder svg, int first, int last, LongToDoubleFunction x) {
        svg.append(String.format(Locale.ROOT, "<line class=\"axis\" x1=\"%d\" x2=\"%d\" y1=\"%d\" y2=\"%d\"/>", LEFT,
                WIDTH - RIGHT, HEIGHT - BOTTOM, HEIGHT - BOTTOM));
        List<Integer> ticks = frameTicks(first, last);
        for (int f : ticks) {
            String anchor = f == last && ticks.size() > 1 ? "end" : f == first ? "start" : "middle";
            svg.append(String.format(Locale.ROOT, "<text class=\"tick\" x=\"%.1f\" y=\"%d\" text-anchor=\"%s\">%d</text>",
                    x.applyAsDouble(f), HEIGHT - BOTTOM + 14, anchor, f));
        }
        svg.append(String.format(Locale.ROOT, "<text class=\"label\" x=\"%d\" y=\"%d\" text-anchor=\"end\">frame</text>",
                WIDTH - RIGHT, HEIGHT - 4));
    }

    private static List<Integer> frameTicks(int first, int last) {
        List<Integer> ticks = new ArrayList<>();
        int step = niceStep(Math.max(last - first, 1) / 8.0);
        ticks.add(first);
        for (int f = (first / step + 1) * step; f < last; f += step) {
            if (f - first >= step / 2 && last - f >= step / 2) ticks.add(f);
        }
        if (last != first) ticks.add(last);
        return ticks;
    }

    private static int niceStep(double rough) {
        int step = 1;
        while (step * 5 < rough) step *= 10;
        if (step >= rough) return step;
        return step * 2 >= rough ? step * 2 : step * 5;
    }

    /** Milliseconds on a log axis from a little under the fastest frame to a little over the slowest. */
    private record LogScale(double lo, double hi, double from, double to) {
        static LogScale of(double fastest, double slowest, double from, double to) {
            double min = Math.max(fastest, 1e-3);
            double max = Math.max(slowest, 0);
            double lo = Math.log10(min) - 0.05;
            double hi = Math.max(Math.log10(Math.max(max, 1e-3)) + 0.05, lo + 0.5);
            return new LogScale(lo, hi, from, to);
        }

        double fraction(double ms) {
            return Math.min(Math.max((Math.log10(Math.max(ms, 1e-3)) - lo) / (hi - lo), 0), 1);
        }

        double at(double ms) {
            return from + fraction(ms) * (to - from);
        }

        // 1, 2 and 5 times the powers of ten in range.
        List<Double> ticks() {
            List<Double> ticks = new ArrayList<>();
            for (int e = (int) Math.floor(lo); e <= Math.ceil(hi); e++) {
                for (int m : new int[] {1, 2, 5}) {
                    double v = m * Math.pow(10, e);
                    double l = Math.log10(v);
                    if (l >= lo && l <= hi) ticks.add(v);
                }
            }
            return ticks;
        }

        void axis(StringBuilder svg, int left, int right) {
            for (double v : ticks()) {
                double py = at(v);
                svg.append(String.format(Locale.ROOT, "<line class=\"grid\" x1=\"%d\" x2=\"%d\" y1=\"%.1f\" y2=\"%.1f\"/>"
                        + "<text class=\"tick\" x=\"%d\" y=\"%.1f\" text-anchor=\"end\">%s</text>", left, right, py, py,
                        left - 6, py + 4, tick(v)));
            }
        }

        void horizontalAxis(StringBuilder svg, int bottom, int top) {
            svg.append(String.format(Locale.ROOT, "<line class=\"axis\" x1=\"%.1f\" x2=\"%.1f\" y1=\"%d\" y2=\"%d\"/>",
                    from, to, bottom, bottom));
            for (double v : ticks()) {
                double px = at(v);
                svg.append(String.format(Locale.ROOT, "<line class=\"grid\" x1=\"%.1f\" x2=\"%.1f\" y1=\"%d\" y2=\"%d\"/>"
                        + "<text class=\"tick\" x=\"%.1f\" y=\"%d\" text-anchor=\"middle\">%s</text>", px, px, top, bottom,
                        px, bottom + 14, tick(v)));
            }
            svg.append(String.format(Locale.ROOT, "<text class=\"label\" x=\"%.1f\" y=\"%d\" text-anchor=\"end\">ms per frame"
                    + " (log scale)</text>", to, bottom + 30));
        }

        private static String tick(double v) {
            return v >= 1 ? String.format(Locale.ROOT, "%.0f", v) : String.format(Locale.ROOT, "%s", (float) v);
        }
    }
}
