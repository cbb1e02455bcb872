package com.quendar.orvik.host.stack;

import static org.junit.jupiter.api.Assertions.assertEquals;
import com.quendar.orvik.host.values.GlStack;

import java.util.Map;

/**
 * The GL stack a test JVM runs on, as CTest names it (-Dorvik.glStack); a
 * test on it fails when the stack's environment did not reach the JVM.
 */
public final class StackUnderTest {
    private StackUnderTest() {}

    public static GlStack get() {
        String name = System.getProperty("orvik.glStack");
        if (name == null) throw new AssertionError("-Dorvik.glStack names the stack the test runs on");
        GlStack stack = GlStacks.named(name).orElseThrow(() -> new AssertionError("no GL stack " + name + " here"));
        for (Map.Entry<String, String> var : stack.env().entrySet()) {
            assertEquals(var.getValue(), System.getenv(var.getKey()),
                    "stack " + name + " without its environment: " + var.getKey());
        }
        return stack;
    }
}
