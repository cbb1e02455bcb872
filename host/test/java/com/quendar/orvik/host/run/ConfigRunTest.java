package com.quendar.orvik.host.run;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import com.google.gson.JsonObject;
import com.quendar.orvik.host.stack.StackUnderTest;
import com.quendar.orvik.host.values.ConfigName;
import com.quendar.orvik.host.values.ExitCode;
import com.quendar.orvik.host.values.GlStack;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Set;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import java.util.stream.Stream;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.MethodSource;

/** --config on the GL stack the test is registered for: configs by name, the list, one the GL lacks. */
class ConfigRunTest {
    private static final GlStack STACK = StackUnderTest.get();
    // The stacks whose pbuffers have depth 24 with stencil 8, and 4 samples a pixel (docs/stacks.md).
    private static final Set<String> DEPTH_STENCIL_AND_SAMPLES = Set.of("llvmpipe", "zink", "swiftshader");
    private static final Pattern MISSING = Pattern.compile("(?m)^orvik: --config rgba8888d24s8ms16: this GL has no"
            + " such EGL config for GL ES 2.0 pbuffers; the nearest: (\\S+), (\\S+), (\\S+)$");

    @TempDir
    static Path dir;
    private static HostProcess.Run list;
    private static final List<String> listed = new ArrayList<>();
    private static final List<String> marked = new ArrayList<>();

    @BeforeAll
    static void listTheConfigs() throws Exception {
        list = HostProcess.run(dir, "--config", "list");
        for (String line : list.stdout().lines().skip(1).toList()) {
            String[] words = line.trim().split(" +");
            if (words[0].equals(ConfigListing.MARK + ":")) break;
            String name = words[0].equals(ConfigListing.MARK) ? words[1] : words[0];
            listed.add(name);
            if (words[0].equals(ConfigListing.MARK)) marked.add(name);
        }
    }

    static Stream<String> configs() {
        return DEPTH_STENCIL_AND_SAMPLES.contains(STACK.name())
                ? Stream.of("rgb565d16s0ms0", "rgba8888d24s8ms0", "rgba8888d24s8ms4") : Stream.of("rgb565d16s0ms0");
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("configs")
    void aRunWithAConfigByNameDrawsWithExactlyThatOneAndPasses(String name) throws Exception {
        Path report = dir.resolve(name + ".jsonl");
        HostProcess.Run run = HostProcess.run(dir, "--config", name, "--frames", "24", "--report", report.toString(),
                "--out", dir.resolve(name).toString());
        assertEquals(ExitCode.OK, run.exit(), run.all());
        assertTrue(run.stdout().contains("orvik: verdict: PASS"), run.all());
        JsonObject config = HostProcess.reportEvents(report).get(0).getAsJsonObject("config");
        int[] sizes = Stream.of("red", "green", "blue", "alpha", "depth", "stencil", "samples")
                .mapToInt(field -> config.get(field).getAsInt()).toArray();
        assertArrayEquals(ConfigName.parse(name).sizes(), sizes, config.toString());
        assertTrue(marked.contains(name), name + " is not among the configs --config list marks: " + marked);
    }

    @Test
    void theListNamesEveryConfigByANameThatReadsBackAndMarksThoseAHeadlessRunDrawsWith() {
        assertEquals(ExitCode.OK, list.exit(), list.all());
        assertTrue(list.stdout().lines().findFirst().orElse("").matches(" +config +id +surfaces +ES2 +type +visual"
                + " +caveat"), list.all());
        assertTrue(listed.size() >= marked.size() && marked.size() >= 4, list.all());
        for (String name : listed) {
            ConfigName parsed = ConfigName.parse(name);
            assertNotNull(parsed, name + " in the list is no config's name:\n" + list.all());
            assertEquals(name, parsed.toString());
        }
        for (String line : list.stdout().lines().toList()) {
            if (line.startsWith(ConfigListing.MARK + " ")) {
                assertTrue(line.contains("pbuffer") && line.contains(" yes fixed "), "marked, not drawn with: " + line);
            }
        }
    }

    // On one stack of few configs: each drawable one is a run of its own, in the table, the XML and its folder.
    @Test
    void everyConfigIsRunInTurnAndTheTableAndTheXmlNameEachAndTheWorstRunIsTheExit() throws Exception {
        assumeTrue(STACK.name().equals("zink"), "on zink alone");
        Path out = dir.resolve("all");
        Path junit = dir.resolve("all.xml");
        HostProcess.Run run = HostProcess.run(dir, "--gl", STACK.name(), "--config", "all", "--frames", "2",
                "--quiet", "--out", out.toString(), "--junit", junit.toString());
        List<String> table = run.stdout().lines().dropWhile(l -> !l.startsWith("stack ")).skip(1).toList();
        List<String> configs = table.stream().map(l -> l.split("  +")[3]).toList();
        assertEquals(marked, configs, run.all());
        boolean failed = table.stream().anyMatch(l -> !l.endsWith("  PASS"));
        assertEquals(failed ? ExitCode.FAILED : ExitCode.OK, run.exit(), run.all());
        assertTrue(run.stdout().contains("orvik: --config all: the configs side by side in ")
                && run.stdout().contains("orvik: --config all: JUnit XML, a test suite per config, in "), run.all());
        String xml = Files.readString(junit);
        for (String config : marked) {
            assertTrue(Files.isRegularFile(out.resolve(config).resolve("report.jsonl")), config);
            assertTrue(xml.contains("<testsuite name=\"" + STACK.name() + " " + config + "\""), config + ":\n" + xml);
        }
    }

    @Test
    void aConfigTheGlLacksIsExit3AndOneLineNamingTheNearestItHas() throws Exception {
        HostProcess.Run run = HostProcess.run(dir, "--config", "rgba8888d24s8ms16", "--frames", "2");
        assertEquals(ExitCode.SETUP, run.exit(), run.all());
        Matcher m = MISSING.matcher(run.stderr());
        assertTrue(m.find(), run.all());
        for (int i = 1; i <= 3; i++) {
            assertTrue(marked.contains(m.group(i)), m.group(i) + " is not among the configs the list marks");
        }
        assertEquals("", run.stdout(), "no result for a run that did not start");
    }
}
