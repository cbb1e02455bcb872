package com.quendar.orvik.host.stack;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.quendar.orvik.host.values.GlStack;
import com.quendar.orvik.host.values.ReadPlan;
import java.io.IOException;
import java.io.InputStream;
import java.io.StringReader;
import java.nio.charset.StandardCharsets;
import java.nio.file.Path;
import java.util.List;
import java.util.Map;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/** gl/stacks.json as the host reads it for an architecture, and the tables it refuses. */
class StackTableTest {
    private static final String MULTIARCH = "arm-linux-gnueabihf";

    private static String packed() throws IOException {
        try (InputStream in = GlStacks.class.getResourceAsStream(StackTable.FILE)) {
            return new String(in.readAllBytes(), StandardCharsets.UTF_8);
        }
    }

    private static List<GlStack> read(String table, String arch) {
        return StackTable.read(new StringReader(table), arch, MULTIARCH);
    }

    private static GlStack named(List<GlStack> stacks, String name) {
        for (GlStack stack : stacks) {
            if (stack.name().equals(name)) return stack;
        }
        throw new AssertionError("no stack " + name + " in " + stacks);
    }

    @Test
    void anArchitectureGetsItsStacksInOrderWithItsOwnFactsAdded() throws IOException {
        List<GlStack> armhf = read(packed(), "armhf");
        assertEquals(List.of("llvmpipe", "softpipe", "zink", "virgl"), armhf.stream().map(GlStack::name).toList(),
                "swiftshader is amd64's alone");
        GlStack zink = named(armhf, "zink");
        assertEquals(Map.of("GALLIUM_DRIVER", "zink", "LIBGL_ALWAYS_SOFTWARE", "true", "NODEVICE_SELECT", "1",
                "VK_ICD_FILENAMES", "/usr/share/vulkan/icd.d/lvp_icd.armv8l.json"), zink.env());
        assertEquals(List.of(
                new GlStack.Need("libgl1-mesa-dri", Path.of("/usr/lib/" + MULTIARCH + "/dri/swrast_dri.so")),
                new GlStack.Need("mesa-vulkan-drivers:armhf", Path.of("/usr/share/vulkan/icd.d/lvp_icd.armv8l.json"))),
                zink.needs());
        assertEquals(ReadPlan.WHOLE, zink.reads());
        assertTrue(zink.noWayland().startsWith("Mesa 22.3's zink"), zink.noWayland());
        GlStack virgl = named(armhf, "virgl");
        assertEquals(List.of("/usr/bin/virgl_test_server", "--use-egl-surfaceless", "--use-gles"), virgl.server());
        assertEquals(Map.of("GALLIUM_DRIVER", "llvmpipe"), virgl.serverEnv());
        assertEquals(null, virgl.noWayland());
        assertEquals(ReadPlan.BANDS, named(armhf, "llvmpipe").reads());

        List<GlStack> amd64 = read(packed(), "amd64");
        assertEquals("swiftshader", amd64.get(amd64.size() - 1).name());
        assertEquals(Map.of("GALLIUM_DRIVER", "zink", "LIBGL_ALWAYS_SOFTWARE", "true", "NODEVICE_SELECT", "1"),
                named(amd64, "zink").env(), "armhf's variable is not amd64's");
    }

    // Each a table that is wrong in one place, and what the refusal says of it.
    @ParameterizedTest
    @CsvSource(delimiter = '|', textBlock = """
            {"stacks": [{"name": "a", "renderer": "a", "reads": "bands"}                 | End of input at line 1 column 61
            {"stacks": []}                                                               | no stacks
            {"stack": []}                                                                | unknown member stack
            {"stacks": {}}                                                               | stacks is not an array
            {"stacks": [{"renderer": "a", "reads": "bands"}]}                            | a stack with no name
            {"stacks": [{"name": "A", "renderer": "a", "reads": "bands"}]}               | a name is of a-z and 0-9
            {"stacks": [{"name": "a", "reads": "bands"}]}                                | stack a has no renderer
            {"stacks": [{"name": "a", "renderer": "a"}]}                                 | stack a has no reads
            {"stacks": [{"name": "a", "renderer": "a", "reads": "half"}]}                | reads is not bands or whole: "half" at $.stacks[0].reads
            {"stacks": [{"name": "a", "renderer": 1, "reads": "bands"}]}                 | a value is not a string but number at $.stacks[0].renderer
            {"stacks": [{"name": "a", "renderer": "a", "reads": "bands", "rnv": {}}]}    | unknown member rnv at $.stacks[0].rnv
            {"stacks": [{"name": "a", "renderer": "a", "reads": "bands", "env": {"A B": "1"}}]} | not a variable's name: "A B"
            {"stacks": [{"name": "a", "renderer": "a", "reads": "bands", "needs": [{"package": "p"}]}]} | a need wants a package and a file at $.stacks[0].needs[0]
            {"stacks": [{"name": "a", "renderer": "a", "reads": "bands", "server": "s -x"}]} | a list is not an array
            {"stacks": [{"name": "a", "renderer": "a", "reads": "bands"}, {"name": "a", "renderer": "a", "reads": "bands"}]} | stack a is named twice
            {"stacks": [{"name": "a", "renderer": "a", "reads": "bands", "by-architecture": {"arm64": {"reads": "half"}}}]} | reads is not bands or whole: "half" at $.stacks[0].by-architecture.arm64.reads
            {"stacks": [{"name": "a", "renderer": "a", "reads": "bands", "by-architecture": {"armhf": {"name": "b"}}}]} | unknown member name at $.stacks[0].by-architecture.armhf.name
            """)
    void aMalformedTableIsRefusedWithWhatIsWrong(String table, String says) {
        IllegalStateException e = assertThrows(IllegalStateException.class, () -> read(table, "armhf"));
        assertTrue(e.getMessage().startsWith("stacks.json: "), e.getMessage());
        assertTrue(e.getMessage().contains(says), e.getMessage());
    }

    @Test
    void aStackOfOtherArchitecturesIsLeftOutButItsFaultsAreNot() {
        String table = """
                {"stacks": [{"name": "a", "renderer": "a", "reads": "bands"},
                  {"name": "b", "architectures": ["amd64"], "renderer": "b", "reads": "whole"}]}""";
        assertEquals(1, read(table, "armhf").size());
        assertEquals(2, read(table, "amd64").size());
        String faulty = table.replace("\"whole\"", "\"half\"");
        assertThrows(IllegalStateException.class, () -> read(faulty, "armhf"));
    }
}
