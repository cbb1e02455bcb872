package com.quendar.orvik.host.report;

import com.quendar.orvik.host.values.Decimals;
import com.quendar.orvik.host.values.FrameTimes;
import com.quendar.orvik.host.values.Verdict;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

/**
 * Runs of a baseline (last night's) against the same runs now: the verdicts
 * that changed, the runs on one side only, and the frame rates that moved
 * beyond the noise of the two runs.
 *
 * A frame rate moved when a Mann-Whitney U test of the two runs' frame times
 * (their histogram bins, ties corrected) puts the difference below ALPHA and
 * the median moves by at least the least change asked for. The test alone
 * flags any shift at all in runs of thousands of frames, and frames of one
 * run are not independent (the machine's load comes and goes), so its p is
 * an optimistic one: the practical threshold is what keeps two runs of one
 * build apart from a slowdown.
 */
public final class Baseline {
    /** The p50's least change, in percent, that counts as a frame-rate change. */
    public static final double DEFAULT_MIN_CHANGE = 20;
    /** Below this the test's two-sided p says the two runs' frame times differ. */
    public static final double ALPHA = 1e-3;

    public enum Kind {
        REGRESSION("regression"), FIX("fix"), ONLY_BASELINE("only in the baseline"), ONLY_NEW("only in the new runs"),
        SLOWER("slower"), FASTER("faster");

        private final String word;

        Kind(String word) {
            this.word = word;
        }

        public String word() {
            return word;
        }
    }

    /**
     * The two runs' frame times: p50 and p95 in ms, the U test's two-sided p
     * (NaN without frames), and the process's CPU time per frame in ms (NaN
     * when a run's summary has none).
     */
    public record Rate(double oldP50, double newP50, double oldP95, double newP95, double p, double oldCpu,
            double newCpu) {
        public double cpuChange() {
            return change(oldCpu, newCpu);
        }

        public double p50Change() {
            return change(oldP50, newP50);
        }

        public double p95Change() {
            return change(oldP95, newP95);
        }

        private static double change(double old, double now) {
            return old > 0 ? (now / old - 1) * 100 : Double.NaN;
        }
    }

    /**
     * A run as the two sides have it; old or now is null for a run on one side
     * only, rate null then and when either did not pass or go unchecked.
     */
    public record Pair(String key, RunReport old, RunReport now, Rate rate) {}

    public record Change(Kind kind, Pair pair) {
        /** What the command prints: "regression: llvmpipe, pbuffer 480x800: pass -> crash (reason)". */
        public String line() {
            return kind.word() + ": " + pair.key() + ": " + detail();
        }

        /** The line past the run's key. */
        public String detail() {
            RunReport old = pair.old();
            RunReport now = pair.now();
            return switch (kind) {
                case REGRESSION, FIX -> old.verdict().word() + " -> " + now.verdict().word() + " ("
                        + (kind == Kind.REGRESSION ? now : old).reason() + ")";
                case ONLY_BASELINE -> old.verdict().word() + " in " + old.file();
                case ONLY_NEW -> now.verdict().word() + " in " + now.file();
                case SLOWER, FASTER -> rateText(pair.rate());
            };
        }
    }

    private final List<Pair> pairs;
    private final List<Change> changes = new ArrayList<>();
    private final double minChange;

    private Baseline(List<Pair> pairs, double minChange) {
        this.pairs = pairs;
        this.minChange = minChange;
        for (Pair p : pairs) {
            if (p.now() == null) {
                changes.add(new Change(Kind.ONLY_BASELINE, p));
                continue;
            }
            if (p.old() == null) {
                changes.add(new Change(Kind.ONLY_NEW, p));
                continue;
            }
            boolean passed = p.old().verdict() == Verdict.PASS;
            boolean passes = p.now().verdict() == Verdict.PASS;
            if (passed && !passes) changes.add(new Change(Kind.REGRESSION, p));
            if (!passed && passes) changes.add(new Change(Kind.FIX, p));
            Kind moved = moved(p.rate(), minChange);
            if (moved != null) changes.add(new Change(moved, p));
        }
    }

    /**
     * Matches each new run with the baseline's of the same stack (or
     * GL_RENDERER), surface and size, in the order given when a side has
     * several; minChange is the p50's least change in percent.
     */
    public static Baseline of(List<RunReport> baseline, List<RunReport> runs, double minChange) {
        Map<String, RunReport> old = keyed(baseline);
        Map<String, RunReport> now = keyed(runs);
        List<Pair> pairs = new ArrayList<>();
        for (Map.Entry<String, RunReport> e : now.entrySet()) {
            RunReport before = old.remove(e.getKey());
            boolean rated = before != null && drewAll(before) && drewAll(e.getValue());
            pairs.add(new Pair(e.getKey(), before, e.getValue(), rated ? rate(before, e.getValue()) : null));
        }
        for (Map.Entry<String, RunReport> e : old.entrySet()) pairs.add(new Pair(e.getKey(), e.getValue(), null, null));
        return new Baseline(pairs, minChange);
    }

    /** Every run, matched or not: new runs in their order, then those only in the baseline. */
    public List<Pair> pairs() {
        return pairs;
    }

    /** Regressions, fixes, runs on one side and frame-rate changes, by run. */
    public List<Change> changes() {
        return changes;
    }

    public boolean regressed() {
        return changes.stream().anyMatch(c -> c.kind() == Kind.REGRESSION);
    }

    public double minChange() {
        return minChange;
    }

    /** The run's key, for matching: "llvmpipe, pbuffer 480x800", "zink rgb565d16s0ms0, pbuffer 480x800" for a --config run. */
    static String key(RunReport run) {
        RunReport.Setup s = run.setup();
        String kind = surfaceKind(s.surface());
        return run.title() + ", " + (kind.isEmpty() ? "" : kind + " ") + s.width() + "x" + s.height();
    }

    // The words before the size, less a window's id: "window 0x2e00007 480x800 on EGL's X11 platform" is "window".
    private static String surfaceKind(String surface) {
        if (surface == null) return "";
        List<String> words = new ArrayList<>();
        for (String w : surface.trim().split("\\s+")) {
            if (w.matches("\\d+x\\d+")) break;
            if (!w.matches("0x\\p{XDigit}+")) words.add(w);
        }
        return String.join(" ", words);
    }

    // A second run of one key on a side is its own key, "#2", matched with the other side's second.
    private static Map<String, RunReport> keyed(List<RunReport> runs) {
        Map<String, RunReport> keyed = new LinkedHashMap<>();
        for (RunReport run : runs) {
            String key = key(run);
            String unique = key;
            for (int n = 2; keyed.containsKey(unique); n++) unique = key + " #" + n;
            keyed.put(unique, run);
        }
        return keyed;
    }

    // Frame rates are compared only of runs that went to their end: the frames of one that stopped early are
    // its first, the slow ones while the JIT compiles.
    private static boolean drewAll(RunReport run) {
        return run.verdict() == Verdict.PASS || run.verdict() == Verdict.UNCHECKED;
    }

    private static Kind moved(Rate rate, double minChange) {
        if (rate == null || !(rate.p() < ALPHA)) return null;
        double change = rate.p50Change();
        if (!(Math.abs(change) >= minChange)) return null;
        return change > 0 ? Kind.SLOWER : Kind.FASTER;
    }

    static Rate rate(RunReport old, RunReport now) {
        return new Rate(old.percentile(50), now.percentile(50), old.percentile(95), now.percentile(95),
                uTest(old.times(), now.times())[1], cpu(old), cpu(now));
    }

    private static double cpu(RunReport run) {
        Double ms = run.summary() == null ? null : run.summary().cpuMsPerFrame();
        return ms == null ? Double.NaN : ms;
    }

    /**
     * Mann-Whitney U on two histograms: frames in one bin are ties, each given
     * the bin's mid-rank, and the variance corrected for them. Returns z (its
     * sign: positive when b's frames take longer) and the two-sided p of the
     * normal approximation; NaN for both when either has no frames.
     */
    static double[] uTest(FrameTimes a, FrameTimes b) {
        List<double[]> binsA = bins(a);
        List<double[]> binsB = bins(b);
        double n1 = a.count();
        double n2 = b.count();
        double n = n1 + n2;
        if (n1 == 0 || n2 == 0) return new double[] {Double.NaN, Double.NaN};
        double below = 0; // frames of both faster than the bin at hand
        double rankSumB = 0;
        double ties = 0; // the sum of t^3 - t over the bins of both
        int i = 0;
        int j = 0;
        while (i < binsA.size() || j < binsB.size()) {
            double msA = i < binsA.size() ? binsA.get(i)[0] : Double.POSITIVE_INFINITY;
            double msB = j < binsB.size() ? binsB.get(j)[0] : Double.POSITIVE_INFINITY;
            double ms = Math.min(msA, msB);
            double countA = msA == ms ? binsA.get(i++)[1] : 0;
            double countB = msB == ms ? binsB.get(j++)[1] : 0;
            double t = countA + countB;
            rankSumB += countB * (below + (t + 1) / 2);
            ties += t * t * t - t;
            below += t;
        }
        double u = rankSumB - n2 * (n2 + 1) / 2;
        double mean = n1 * n2 / 2;
        double variance = n1 * n2 / 12 * ((n + 1) - ties / (n * (n - 1)));
        if (variance <= 0) return new double[] {0, 1}; // every frame in one bin: nothing told apart
        double z = (u - mean) / Math.sqrt(variance);
        return new double[] {z, erfc(Math.abs(z) / Math.sqrt(2))};
    }

    private static List<double[]> bins(FrameTimes times) {
        List<double[]> bins = new ArrayList<>();
        times.bins((ms, frames) -> bins.add(new double[] {ms, frames}));
        return bins;
    }

    // The complementary error function, a Chebyshev fit within 1.2e-7 relative.
    private static double erfc(double x) {
        double t = 1 / (1 + 0.5 * Math.abs(x));
        double r = t * Math.exp(-x * x - 1.26551223 + t * (1.00002368 + t * (0.37409196 + t * (0.09678418
                + t * (-0.18628806 + t * (0.27886807 + t * (-1.13520398 + t * (1.48851587
                + t * (-0.82215223 + t * 0.17087277)))))))));
        return x >= 0 ? r : 2 - r;
    }

    /** "p50 1.20 -> 2.41 ms (+100.8%), p95 1.50 -> 3.02 ms (+101.3%), U test p < 1e-12". */
    static String rateText(Rate r) {
        return "p50 " + ms(r.oldP50()) + " -> " + ms(r.newP50()) + " ms (" + percent(r.p50Change()) + "), p95 "
                + ms(r.oldP95()) + " -> " + ms(r.newP95()) + " ms (" + percent(r.p95Change()) + "), U test "
                + pText(r.p()) + (Double.isNaN(r.cpuChange()) ? "" : "; cpu " + ms(r.oldCpu()) + " -> " + ms(r.newCpu())
                + " ms/frame (" + percent(r.cpuChange()) + ")");
    }

    static String pText(double p) {
        if (Double.isNaN(p)) return "–";
        if (p < 1e-12) return "p < 1e-12";
        if (p < 1e-3) return "p = " + Decimals.fixed(p * Math.pow(10, exponent(p)), 1) + "e-" + exponent(p);
        return "p = " + Decimals.fixed(p, 3);
    }

    private static int exponent(double p) {
        return (int) Math.ceil(-Math.log10(p));
    }

    static String ms(double ms) {
        return Double.isNaN(ms) ? "–" : Decimals.fixed(ms, ms >= 100 ? 0 : ms >= 10 ? 1 : 2);
    }

    static String percent(double change) {
        return Double.isNaN(change) ? "–" : Decimals.signed(change, 1) + "%";
    }
}
