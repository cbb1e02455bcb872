package com.quendar.orvik.host.run;

import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assertions.fail;

import com.google.gson.JsonElement;
import com.google.gson.JsonObject;
import com.google.gson.JsonParser;
import com.google.gson.JsonParseException;
import java.io.File;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.concurrent.TimeUnit;
import java.util.function.Predicate;
import java.util.regex.Pattern;

/**
 * ./orvik in a process of its own, as a user starts it from a shell: with
 * -Xcheck:jni, SIGINT at its default whatever the test's own is, stdout and
 * stderr kept in files (or stdout sent where the test says).
 */
final class HostProcess {
    static final long WAIT_SECONDS = 120;
    /** The summary's first line, which a run that got to its frames prints: "orvik: 1 frame in 0.01 s, ...". */
    static final Pattern FRAMES_LINE = Pattern.compile("(?m)^orvik: [0-9]+ frames? (drawn, [0-9]+ paused, )?in ");

    final Process process;
    private final Path out;
    private final Path err;

    record Run(int exit, String stdout, String stderr) {
        String all() {
            return "exit " + exit + "\n--- stdout:\n" + stdout + "--- stderr:\n" + stderr;
        }
    }

    /** prefix goes before the launcher (e.g. a wrapper that mounts something first); stdout null: a file. */
    HostProcess(Path dir, Map<String, String> env, List<String> prefix, File stdout, List<String> args)
            throws IOException {
        List<String> command = new ArrayList<>(prefix);
        command.addAll(List.of("perl", "-e", "$SIG{INT} = 'DEFAULT'; exec @ARGV or die \"exec $ARGV[0]: $!\\n\"",
                System.getProperty("orvik.launcher")));
        command.addAll(args);
        ProcessBuilder builder = new ProcessBuilder(command);
        builder.environment().put("ORVIK_BUILD_DIR", System.getProperty("orvik.buildDir"));
        builder.environment().put("ORVIK_JAVA_OPTIONS", "-Xcheck:jni");
        builder.environment().putAll(env);
        out = Files.createTempFile(dir, "stdout", ".txt");
        err = Files.createTempFile(dir, "stderr", ".txt");
        process = builder.redirectOutput(stdout != null ? stdout : out.toFile()).redirectError(err.toFile()).start();
    }

    static Run run(Path dir, String... args) throws Exception {
        return new HostProcess(dir, Map.of(), List.of(), null, List.of(args)).finish();
    }

    String stderr() throws IOException {
        return Files.readString(err);
    }

    /** Sends the signal by name (TERM, INT, KILL) with kill(1). */
    void signal(String name) throws Exception {
        Process kill = new ProcessBuilder("kill", "-s", name, Long.toString(process.pid())).inheritIO().start();
        assertTrue(kill.waitFor(WAIT_SECONDS, TimeUnit.SECONDS) && kill.exitValue() == 0, "kill -s " + name);
    }

    /** Waits until the condition holds; fails with what was printed if the host ends first. */
    void await(IoCondition condition, String what) throws Exception {
        for (long end = System.nanoTime() + TimeUnit.SECONDS.toNanos(WAIT_SECONDS); System.nanoTime() < end;) {
            if (condition.holds()) return;
            if (!process.isAlive()) fail("the host ended before " + what + ":\n" + finish().all());
            Thread.sleep(20);
        }
        process.destroyForcibly();
        fail("no " + what + " within " + WAIT_SECONDS + " s:\n" + finish().all());
    }

    /** Waits until the report holds a frame event for this frame or a later one. */
    void awaitFrame(Path report, int frame) throws Exception {
        await(() -> Files.exists(report) && Files.readAllLines(report).stream().anyMatch(line -> line.startsWith(
                "{\"event\":\"frame\",\"frame\":") && frameOf(line) >= frame), "frame " + frame + " in " + report);
    }

    Run finish() throws Exception {
        if (!process.waitFor(WAIT_SECONDS, TimeUnit.SECONDS)) {
            process.destroyForcibly();
            fail("the host did not exit within " + WAIT_SECONDS + " s:\n" + Files.readString(out) + "--- stderr:\n"
                    + stderr());
        }
        Run run = new Run(process.exitValue(), Files.readString(out), stderr());
        for (String line : (run.stdout() + run.stderr()).split("\n")) {
            // -Xcheck:jni's own, not a GL's (zink warns of features its device lacks).
            assertFalse(line.contains("WARNING in native method") || line.contains("WARNING: JNI"),
                    "-Xcheck:jni warned: " + line + "\n" + run.all());
        }
        return run;
    }

    /** Every line of the report, each parsed as a JSON object; fails naming the first line that is not. */
    static List<JsonObject> reportEvents(Path report) throws IOException {
        List<JsonObject> events = new ArrayList<>();
        List<String> lines = Files.readAllLines(report);
        for (int i = 0; i < lines.size(); i++) {
            try {
                JsonElement parsed = JsonParser.parseString(lines.get(i));
                assertTrue(parsed.isJsonObject(), "line " + (i + 1) + " of " + report + " is not an object: " + lines.get(i));
                events.add(parsed.getAsJsonObject());
            } catch (JsonParseException e) {
                fail("line " + (i + 1) + " of " + report + " does not parse (" + e.getMessage() + "): " + lines.get(i));
            }
        }
        return events;
    }

    static Predicate<JsonObject> event(String name) {
        return e -> e.has("event") && e.get("event").getAsString().equals(name);
    }

    private static int frameOf(String frameLine) {
        try {
            return JsonParser.parseString(frameLine).getAsJsonObject().get("frame").getAsInt();
        } catch (JsonParseException | IllegalStateException cut) {
            return 0;
        }
    }

    interface IoCondition {
        boolean holds() throws IOException;
    }
}
