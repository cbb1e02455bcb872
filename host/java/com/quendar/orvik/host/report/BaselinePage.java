package com.quendar.orvik.host.report;

import com.quendar.orvik.host.values.Verdict;
import java.util.Locale;

/**
 * The page of orvik report --baseline: the changes, one a row as the command
 * prints them, then every run with both sides' verdicts and frame times.
 * Runs' own pages are left out: the reports make them.
 */
public final class BaselinePage {
    private BaselinePage() {}

    public static String of(Baseline baseline) {
        long regressions = baseline.changes().stream().filter(c -> c.kind() == Baseline.Kind.REGRESSION).count();
        String verdict = regressions == 0 ? "no regression" : regressions + " regression" + (regressions == 1 ? "" : "s");
        StringBuilder page = HtmlPage.start("orvik: against the baseline, " + verdict);
        HtmlPage.banner(page, regressions == 0 ? Verdict.PASS : Verdict.FAIL, "h1", verdict + ", "
                + baseline.changes().size() + " change" + (baseline.changes().size() == 1 ? "" : "s") + " in "
                + baseline.pairs().size() + " run" + (baseline.pairs().size() == 1 ? "" : "s"));
        page.append("<section id=\"changes\"><h2>Changes against the baseline</h2>");
        if (baseline.changes().isEmpty()) {
            page.append("<p class=\"note\">None.</p>");
        } else {
            page.append("<table class=\"changes\"><thead><tr><th>change</th><th>run</th><th>baseline</th><th>new</th>"
                    + "<th>what</th></tr></thead><tbody>");
            for (Baseline.Change c : baseline.changes()) {
                Baseline.Pair p = c.pair();
                page.append("<tr class=\"change-").append(c.kind().name().toLowerCase(Locale.ROOT))
                        .append("\"><td>").append(Html.esc(c.kind().word())).append("</td><td>")
                        .append(Html.esc(p.key())).append("</td>");
                verdictCell(page, p.old());
                verdictCell(page, p.now());
                page.append("<td>").append(Html.esc(c.detail())).append("</td></tr>");
            }
            page.append("</tbody></table>");
        }
        page.append("</section>\n<section id=\"runs\"><h2>Every run</h2><p class=\"note\">A frame rate changed when a"
                + " Mann–Whitney U test of the frame times gives p below " + Baseline.ALPHA + " and the p50 moves by "
                + Baseline.percent(baseline.minChange()).substring(1) + " or more.</p>")
                .append("<table class=\"compare\"><thead><tr><th>run</th><th>baseline</th><th>new</th><th>p50 ms</th>"
                        + "<th>p95 ms</th><th>U test</th><th>CPU ms/frame</th></tr></thead><tbody>");
        for (Baseline.Pair p : baseline.pairs()) {
            page.append("<tr><th>").append(Html.esc(p.key())).append("</th>");
            verdictCell(page, p.old());
            verdictCell(page, p.now());
            Baseline.Rate r = p.rate();
            if (r == null) {
                page.append("<td></td><td></td><td></td><td></td>");
            } else {
                timeCell(page, r.oldP50(), r.newP50(), r.p50Change());
                timeCell(page, r.oldP95(), r.newP95(), r.p95Change());
                page.append("<td class=\"number\">").append(Html.esc(Baseline.pText(r.p()))).append("</td>");
                timeCell(page, r.oldCpu(), r.newCpu(), r.cpuChange());
            }
            page.append("</tr>");
        }
        return page.append("</tbody></table></section>\n</body></html>\n").toString();
    }

    // The run's verdict, its file on hover, or a cell saying none for a side without the run.
    private static void verdictCell(StringBuilder page, RunReport run) {
        if (run == null) {
            page.append("<td class=\"missing\">none</td>");
            return;
        }
        page.append("<td class=\"verdict-").append(run.verdict().word()).append("\" title=\"")
                .append(Html.esc(HtmlPage.shortName(run.file()))).append("\">").append(run.verdict().word()).append("</td>");
    }

    private static void timeCell(StringBuilder page, double old, double now, double change) {
        page.append("<td class=\"number\">").append(Baseline.ms(old)).append(" → ").append(Baseline.ms(now))
                .append(" <span class=\"change\">").append(Baseline.percent(change)).append("</span></td>");
    }
}
