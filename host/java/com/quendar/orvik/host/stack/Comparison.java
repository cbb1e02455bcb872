package com.quendar.orvik.host.stack;

import com.quendar.orvik.host.process.ParentLink;
import com.quendar.orvik.host.report.RunReport;
import com.quendar.orvik.host.values.Verdict;
import java.io.PrintStream;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Locale;

/** The table --gl all ends with: one line per stack, its GL, its speed, its verdict. */
final class Comparison {
    private static final String[] HEADINGS = {"stack", "GL_VERSION", "GL_RENDERER", "EGL config", "frames/s",
        "p50 ms", "p95 ms", "p99 ms", "GL errors", "verdict"};

    private final List<String[]> lines = new ArrayList<>();

    Comparison(List<StackRuns.Row> rows) {
        for (StackRuns.Row row : rows) lines.add(cells(row));
    }

    private static String[] cells(StackRuns.Row row) {
        String[] cells = new String[HEADINGS.length];
        Arrays.fill(cells, "-");
        cells[0] = row.stack();
        if (row.config() != null) cells[3] = row.config();
        if (row.absent() != null) {
            cells[9] = row.absent();
            return cells;
        }
        RunReport report = row.report();
        if (report != null) {
            RunReport.Setup s = report.setup();
            cells[1] = s.glVersion();
            cells[2] = s.glRenderer();
            cells[3] = s.configName();
            RunReport.Summary summary = report.summary();
            if (summary != null) {
                cells[4] = number(summary.framesPerSecond(), "%.0f");
                cells[5] = number(summary.p50(), "%.2f");
                cells[6] = number(summary.p95(), "%.2f");
                cells[7] = number(summary.p99(), "%.2f");
                cells[8] = summary.glErrors() == null ? "-" : summary.glErrors().toString();
            }
        }
        // The verdict the run recorded; the exit status only for a run that left no report.
        if (report == null) {
            cells[9] = row.exit() == 0 ? Verdict.PASS.word().toUpperCase(Locale.ROOT)
                    : Verdict.FAIL.word().toUpperCase(Locale.ROOT) + " (exit " + row.exit() + ")";
        } else {
            cells[9] = sentence(report.verdict(), report.reason());
            if (!report.earlierTries().isEmpty() && report.verdict() == Verdict.PASS) {
                cells[9] += " " + ParentLink.flaky(report.earlierTries());
            }
            if (report.expectation() != null) cells[9] = report.expectation() + ": " + cells[9];
        }
        return cells;
    }

    // "CRASH at frame 20: SIGABRT in step", as the reason says it, with the verdict's word once.
    private static String sentence(Verdict verdict, String reason) {
        String word = verdict.word().toUpperCase(Locale.ROOT);
        if (verdict == Verdict.PASS || reason == null) return word;
        return reason.regionMatches(true, 0, verdict.word(), 0, verdict.word().length()) ? reason : word + ": " + reason;
    }

    private static String number(Double value, String format) {
        return value == null ? "-" : String.format(Locale.ROOT, format, value);
    }

    void print(PrintStream out) {
        int[] widths = new int[HEADINGS.length];
        for (int c = 0; c < HEADINGS.length; c++) {
            widths[c] = HEADINGS[c].length();
            for (String[] line : lines) widths[c] = Math.max(widths[c], line[c].length());
        }
        out.println(format(HEADINGS, widths));
        for (String[] line : lines) out.println(format(line, widths));
    }

    private static String format(String[] cells, int[] widths) {
        StringBuilder text = new StringBuilder();
        for (int c = 0; c < cells.length; c++) {
            if (c > 0) text.append("  ");
            // Numbers to the right, words to the left.
            boolean right = c >= 4 && c <= 8;
            String pad = " ".repeat(widths[c] - cells[c].length());
            text.append(right ? pad + cells[c] : c == cells.length - 1 ? cells[c] : cells[c] + pad);
        }
        return text.toString();
    }
}
