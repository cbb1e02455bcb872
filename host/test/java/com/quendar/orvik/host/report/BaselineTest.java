package com.quendar.orvik.host.report;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.quendar.orvik.host.values.FrameTimes;
import com.quendar.orvik.host.values.Verdict;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.Random;
import java.util.stream.Collectors;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/** Runs against a baseline, from reports made here: which verdicts changed, and which frame rates moved. */
class BaselineTest {
    @TempDir
    Path dir;

    private int written;

    // A report as the host writes one: setup (its size the surface's), a frame line each, the summary.
    private RunReport report(String stack, String surface, String renderer, Verdict verdict, double[] ms)
            throws IOException {
        String[] size = surface.replaceAll(".*?\\b(\\d+x\\d+)\\b.*", "$1").split("x");
        StringBuilder text = new StringBuilder();
        text.append("{\"event\":\"setup\",").append(stack == null ? "" : "\"stack\":\"" + stack + "\",")
                .append("\"surface\":\"").append(surface).append("\",\"width\":").append(size[0])
                .append(",\"height\":").append(size[1]).append(',')
                .append("\"egl\":{\"vendor\":\"Mesa Project\",\"version\":\"1.5\"},")
                .append("\"config\":{\"red\":8,\"green\":8,\"blue\":8,\"alpha\":8,\"depth\":16,\"stencil\":0},")
                .append("\"gl\":{\"version\":\"OpenGL ES 3.2\",\"vendor\":\"Mesa\",\"renderer\":\"").append(renderer)
                .append("\",\"extensions\":\"GL_A\"}}\n");
        for (int i = 0; i < ms.length; i++) {
            text.append("{\"event\":\"frame\",\"frame\":").append(i + 1).append(",\"ms\":").append(ms[i])
                    .append(",\"verdict\":\"pass\",\"grey\":0.01,\"checked\":512}\n");
        }
        // The CPU time a frame takes goes with its time: twice the mean.
        double cpu = 2 * java.util.Arrays.stream(ms).average().orElse(0);
        text.append("{\"event\":\"summary\",\"frames\":").append(ms.length).append(",\"cpu_ms_per_frame\":")
                .append(cpu).append(",\"verdict\":\"")
                .append(verdict.word()).append("\",\"reason\":\"").append(verdict.word()).append(": <said so>\"}\n");
        return RunReport.read(Files.writeString(dir.resolve("r" + written++ + ".jsonl"), text, StandardCharsets.UTF_8));
    }

    // A run that did not pass is twice as slow: its frame rate is none to compare.
    private RunReport report(String stack, Verdict verdict) throws IOException {
        return report(stack, "pbuffer 480x800 on EGL's surfaceless platform", stack + " renderer", verdict,
                times(new Random(stack.hashCode()), 200, verdict == Verdict.PASS ? 1 : 2, 1.0));
    }

    // Frame times of a run: around scale ms, with a tail of slow frames as a loaded machine gives.
    private static double[] times(Random random, int frames, double scale, double spread) {
        double[] ms = new double[frames];
        for (int i = 0; i < frames; i++) ms[i] = scale * (1 + 0.2 * spread * Math.abs(random.nextGaussian()));
        return ms;
    }

    private static String lines(Baseline b) {
        return b.changes().stream().map(Baseline.Change::line).collect(Collectors.joining("\n"));
    }

    @Test
    void verdictsThatChangedAndRunsOnOneSideAreListed() throws IOException {
        String window = "window 0x2e00007 480x800 on EGL's X11 platform";
        List<RunReport> old = List.of(report("llvmpipe", Verdict.PASS), report("zink", Verdict.CRASH),
                report("softpipe", Verdict.FAIL), report("virgl", Verdict.PASS),
                report(null, window, "SwiftShader Device", Verdict.PASS, new double[] {1, 1, 1}));
        List<RunReport> now = List.of(report("zink", Verdict.PASS), report("llvmpipe", Verdict.CRASH),
                report("softpipe", Verdict.CRASH), report("swiftshader", Verdict.PASS),
                report(null, "window 0x1c00003 480x800 on EGL's X11 platform", "SwiftShader Device", Verdict.PASS,
                        new double[] {1, 1, 1}));
        Baseline b = Baseline.of(old, now, Baseline.DEFAULT_MIN_CHANGE);
        // Fail to crash is no regression: it did not pass before. A window's id is not the run's.
        assertEquals("""
                fix: zink, pbuffer 480x800: crash -> pass (crash: <said so>)
                regression: llvmpipe, pbuffer 480x800: pass -> crash (crash: <said so>)
                only in the new runs: swiftshader, pbuffer 480x800: pass in %s
                only in the baseline: virgl, pbuffer 480x800: pass in %s""".formatted(now.get(3).file(),
                old.get(3).file()), lines(b));
        assertTrue(b.regressed());
        assertEquals(6, b.pairs().size());
        assertFalse(Baseline.of(old.subList(1, 2), now.subList(0, 1), 10).regressed(), "a fix alone");

        String page = BaselinePage.of(b);
        assertTrue(page.contains("<header class=\"banner verdict-fail\"><h1 class=\"verdict\">FAIL</h1><p class=\"reason\">"
                + "1 regression, 4 changes in 6 runs</p>"), page);
        assertTrue(page.contains("<td>pass -&gt; crash (crash: &lt;said so&gt;)</td>"), page);
        assertFalse(page.contains("<said so>"), "escaped");
    }

    @Test
    void aRunIsMatchedBySizeAndByItsRendererWithoutAStack() throws IOException {
        double[] ms = {1, 1, 1};
        RunReport small = report(null, "pbuffer 64x64 on EGL's surfaceless platform", "llvmpipe (LLVM 15)", Verdict.PASS, ms);
        RunReport large = report(null, "pbuffer 480x800 on EGL's surfaceless platform", "llvmpipe (LLVM 15)",
                Verdict.FAIL, ms);
        assertEquals("llvmpipe (LLVM 15), pbuffer 480x800", Baseline.key(large));
        // Two runs of one key on a side are matched in their order.
        Baseline b = Baseline.of(List.of(large, large), List.of(small, large, large), 10);
        assertEquals(List.of("llvmpipe (LLVM 15), pbuffer 64x64", "llvmpipe (LLVM 15), pbuffer 480x800",
                "llvmpipe (LLVM 15), pbuffer 480x800 #2"), b.pairs().stream().map(Baseline.Pair::key).toList());
        assertEquals("only in the new runs: llvmpipe (LLVM 15), pbuffer 64x64: pass in " + small.file(), lines(b));
    }

    // A run --config named its config for is keyed by that too: --config all's runs on one stack stay apart.
    @Test
    void aRunWithAConfigIsMatchedByItsConfigToo() throws IOException {
        RunReport plain = report("zink", Verdict.PASS);
        String text = Files.readString(plain.file()).replaceFirst("\"egl\":",
                "\"command\":[\"orvik\",\"--config\",\"rgb565d16s0ms0\"],\"egl\":")
                .replace("\"red\":8,\"green\":8,\"blue\":8,\"alpha\":8", "\"red\":5,\"green\":6,\"blue\":5,\"alpha\":0");
        RunReport config = RunReport.read(Files.writeString(dir.resolve("config.jsonl"), text, StandardCharsets.UTF_8));
        assertEquals("zink rgb565d16s0ms0, pbuffer 480x800", Baseline.key(config));
        assertEquals("zink, pbuffer 480x800", Baseline.key(plain));
    }

    // Two runs of one build differ by a little in every frame; a slowdown moves the median far past that.
    @ParameterizedTest(name = "{0}")
    @CsvSource(delimiter = '|', value = {
        "same build, 3000 frames    | 3000  | 1.0  | 1 |          | false",
        "2x slower                  | 3000  | 2.0  | 1 | slower   | true",
        "2x slower, 30 frames       | 30    | 2.0  | 1 | slower   | true",
        "1.5x faster                | 3000  | 0.66 | 1 | faster   | true",
        "3% slower, 20000 frames    | 20000 | 1.03 | 1 |          | true",
        "2x slower in much noise    | 12    | 2.0  | 8 |          | false"})
    void aFrameRateChangesWhenItMovesBeyondNoiseAndThreshold(String what, int frames, double factor, double spread,
            String kind, boolean significant) throws IOException {
        RunReport old = report("llvmpipe", "pbuffer 480x800", "r", Verdict.PASS, times(new Random(1), frames, 1, spread));
        RunReport now = report("llvmpipe", "pbuffer 480x800", "r", Verdict.PASS,
                times(new Random(2), frames, factor, spread));
        Baseline b = Baseline.of(List.of(old), List.of(now), Baseline.DEFAULT_MIN_CHANGE);
        Baseline.Rate rate = b.pairs().get(0).rate();
        assertEquals(significant, rate.p() < Baseline.ALPHA, what + ": p " + rate.p());
        assertEquals(kind == null ? "" : kind + ": llvmpipe, pbuffer 480x800: " + Baseline.rateText(rate), lines(b));
        if (kind != null) assertEquals((factor - 1) * 100, rate.p50Change(), 10, what);
        // The CPU time per frame moves with it, and the line says by how much.
        if (kind != null) assertEquals((factor - 1) * 100, rate.cpuChange(), 10, what);
        if (kind != null) assertTrue(lines(b).contains("; cpu "), lines(b));
    }

    // By hand: ranks 3 (five 1 ms), 10.5 (ten 2 ms), 18 (five 3 ms); U = 87.5 of mean 50, tie-corrected variance 148.03.
    @Test
    void theUTestGivesTiedFramesTheirMidRank() {
        FrameTimes a = new FrameTimes();
        FrameTimes b = new FrameTimes();
        for (int i = 0; i < 5; i++) {
            a.add(1_000_000);
            a.add(2_000_000);
            b.add(2_000_000);
            b.add(3_000_000);
        }
        double[] zp = Baseline.uTest(a, b);
        assertEquals(37.5 / Math.sqrt(100.0 / 12 * (21 - 1230.0 / 380)), zp[0], 1e-9);
        assertEquals(0.002055, zp[1], 2e-6);
        assertEquals(-zp[0], Baseline.uTest(b, a)[0], 1e-9, "the sign says which is slower");
        assertEquals(1, Baseline.uTest(a, a)[1], 1e-6);
    }
}
