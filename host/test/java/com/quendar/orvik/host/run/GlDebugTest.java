package com.quendar.orvik.host.run;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.google.gson.JsonObject;
import com.quendar.orvik.host.stack.StackUnderTest;
import com.quendar.orvik.host.values.ExitCode;
import com.quendar.orvik.host.values.GlStack;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.Set;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/**
 * --gl-debug on the stack the test runs on: the driver's own messages about
 * mutants of the library's shaders, which Mesa reads in by the SHA-1 of the
 * source they replace, land in the report in the frame they came in.
 */
class GlDebugTest {
    private static final GlStack STACK = StackUnderTest.get();
    // Their GL ES (3.1, 2.0) has no GL_CONTEXT_FLAGS to show the debug bit by (docs/stacks.md).
    private static final Set<String> NO_DEBUG_BIT_SHOWN = Set.of("softpipe", "swiftshader");


    // A display that makes no debug context: a plain one, said in one line,
    // and the messages the GL still gives once its output is on.
    @Test
    void aDebugContextRefusedIsOneLineAndTheRunGoesOnWithThePlainOne(@TempDir Path dir) throws Exception {
        ShaderMutants.write(dir, "FS", ShaderMutants.WARNED);
        Path report = dir.resolve("run.jsonl");
        HostProcess.Run run = new HostProcess(dir, Map.of("MESA_SHADER_READ_PATH", dir.toString(),
                "MESA_SHADER_CACHE_DISABLE", "true", "LD_PRELOAD", System.getenv("ORVIK_GL_FAULT_LIBRARY"),
                "ORVIK_GL_FAULT", "refuse-debug:1"), List.of(), null, List.of("--gl-debug", "--frames", "3", "--quiet",
                "--out", dir.toString(), "--report", report.toString())).finish();
        assertEquals(ExitCode.OK, run.exit(), run.all());
        assertEquals(List.of("orvik: --gl-debug: EGL refused a debug context (EGL_CONTEXT_FLAGS_KHR: EGL_BAD_ATTRIBUTE),"
                + " so the context is a plain one; the messages it gives are kept"), run.stderr().lines()
                .filter(l -> l.startsWith("orvik: --gl-debug: ")).map(l -> l.replace("EGL_CONTEXT_OPENGL_DEBUG:"
                        + " EGL_BAD_ATTRIBUTE, ", "")).toList(), run.all());
        assertTrue(HostProcess.reportEvents(report).stream().filter(HostProcess.event("gl_debug"))
                .anyMatch(m -> m.get("text").getAsString().contains("used uninitialized")), run.all());
    }

    // A context made anew on resume gets the output too: its init's compile is warned of in the resume's frame.
    @Test
    void aContextMadeAnewKeepsTheOutput(@TempDir Path dir) throws Exception {
        ShaderMutants.write(dir, "FS", ShaderMutants.WARNED);
        Path report = dir.resolve("run.jsonl");
        HostProcess.Run run = new HostProcess(dir, Map.of("MESA_SHADER_READ_PATH", dir.toString(),
                "MESA_SHADER_CACHE_DISABLE", "true"), List.of(), null, List.of("--gl-debug", "--frames", "4",
                "--lifecycle", "2:pause,3:resume", "--quiet", "--out", dir.toString(), "--report",
                report.toString())).finish();
        assertEquals(ExitCode.OK, run.exit(), run.all());
        assertEquals(List.of(0, 3), HostProcess.reportEvents(report).stream().filter(HostProcess.event("gl_debug"))
                .filter(m -> m.get("text").getAsString().contains("used uninitialized"))
                .map(m -> m.get("frame").getAsInt()).toList(), run.all());
    }

    // A fragment shader the compiler warns of (a variable read before it is
    // set, in a branch no pixel takes), which draws what the library's does;
    // a vertex shader that leaves vPosition unused, so that the library's
    // glVertexAttribPointer gets index -1 in every frame, GL_INVALID_VALUE,
    // and draws no triangle. Each with the flag and without.
    @ParameterizedTest(name = "{0}, {1}")
    @CsvSource(delimiter = '|', value = {
        "a compiler warning at init | --gl-debug | FS | float x; if (gl_FragCoord.x < -1.0) gl_FragColor.r = x"
            + " | 0 | shader_compiler | used uninitialized",
        "a compiler warning at init | no flag | FS | float x; if (gl_FragCoord.x < -1.0) gl_FragColor.r = x"
            + " | 0 | shader_compiler | used uninitialized",
        "a GL error in frame 1 | --gl-debug | VS | gl_Position = vec4(0.0) | 1 | api | glVertexAttribPointer",
        "a GL error in frame 1 | no flag | VS | gl_Position = vec4(0.0) | 1 | api | glVertexAttribPointer"})
    void theDriversWordsLandInTheReportInTheirFrame(String what, String flag, String stage, String body, int frame,
            String source, String words, @TempDir Path dir) throws Exception {
        ShaderMutants.write(dir, stage, stage.equals("VS") ? "attribute vec4 vPosition;\nvoid main() {\n  " + body
                + ";\n}\n" : ShaderMutants.FRAGMENT.replace("\n}\n", "\n  " + body + ";\n}\n"));
        boolean debug = flag.equals("--gl-debug");
        Path report = dir.resolve("run.jsonl");
        Path junit = dir.resolve("junit.xml");
        Path html = dir.resolve("run.html");
        List<String> args = new ArrayList<>(List.of("--frames", "3", "--quiet", "--out", dir.toString(),
                "--report", report.toString(), "--junit", junit.toString(), "--html", html.toString()));
        if (debug) args.add(flag);
        // A program the shader cache holds is never compiled, and so never warned of.
        HostProcess.Run run = new HostProcess(dir, Map.of("MESA_SHADER_READ_PATH", dir.toString(),
                "MESA_SHADER_CACHE_DISABLE", "true"), List.of(), null, args).finish();
        String context = what + ", " + flag + " on " + STACK.name() + "\n" + run.all();
        boolean error = stage.equals("VS");
        assertEquals(error ? ExitCode.FAILED : ExitCode.OK, run.exit(), context);

        List<JsonObject> messages = HostProcess.reportEvents(report).stream().filter(HostProcess.event("gl_debug"))
                .toList();
        List<String> noted = run.stderr().lines().filter(l -> l.startsWith("orvik: --gl-debug: ")).toList();
        String page = Files.readString(html);
        if (!debug) {
            assertEquals(List.of(), messages, context);
            assertEquals(List.of(), noted, context);
            assertFalse(run.stdout().contains("GL debug") || page.contains("GL debug")
                    || Files.readString(junit).contains("GL debug"), context);
            return;
        }
        // One line where the GL does not show the debug bit, none where it does; the run goes on.
        assertEquals(NO_DEBUG_BIT_SHOWN.contains(STACK.name()) ? 1 : 0, noted.size(), context);
        JsonObject said = messages.stream().filter(m -> m.get("text").getAsString().contains(words)).findFirst()
                .orElseThrow(() -> new AssertionError("no driver message with \"" + words + "\":\n" + context));
        assertEquals(frame, said.get("frame").getAsInt(), said + "\n" + context);
        assertEquals(source, said.get("source").getAsString(), said + "\n" + context);
        if (error) {
            assertEquals("error", said.get("type").getAsString(), said.toString());
            assertEquals("high", said.get("severity").getAsString(), said.toString());
        }
        assertTrue(run.stdout().contains("orvik: GL debug messages: " + messages.size() + " ("), context);
        assertTrue(run.stdout().contains(": " + messages.get(0).get("text").getAsString() + "\n"),
                "the summary shows the first:\n" + context);
        assertTrue(page.contains("GL debug messages") && page.contains(words), "the page lists it:\n" + context);
        if (error) {
            String xml = Files.readString(junit);
            int failedFrame = xml.indexOf("<testcase name=\"frame 1\"");
            assertTrue(failedFrame >= 0, xml);
            String failure = xml.substring(failedFrame, xml.indexOf("</testcase>", failedFrame));
            assertTrue(failure.contains("; GL debug: [high api error ") && failure.contains(words),
                    "frame 1's JUnit message has its driver messages:\n" + failure);
        }
    }
}
