package com.quendar.orvik.host.output;

import com.quendar.orvik.host.cli.Size;
import com.quendar.orvik.host.lifecycle.LifecycleEvent;
import com.quendar.orvik.host.lifecycle.LifecycleTally;
import com.quendar.orvik.host.lifecycle.ProgramKeeper.GlObjects;
import com.quendar.orvik.host.natives.ConfigSizes;
import com.quendar.orvik.host.natives.GlStrings;
import com.quendar.orvik.host.oracle.Argb;
import com.quendar.orvik.host.oracle.Mismatch;
import com.quendar.orvik.host.oracle.Oracle;
import java.io.BufferedWriter;
import java.io.Closeable;
import java.io.IOException;
import java.io.UncheckedIOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;

/**
 * The run's JSON-lines record (--report): one event per line, in the order
 * they happened. Each event is one method here, so the format is this file.
 */
public final class Report implements Closeable {
    private final BufferedWriter out; // null: no report asked for
    private final Path file;

    private Report(BufferedWriter out, Path file) {
        this.out = out;
        this.file = file;
    }

    /** No report for a null file; the file's folder is made if need be, as --out is. */
    public static Report open(Path file) throws IOException {
        if (file == null) return new Report(null, null);
        Files.createDirectories(file.toAbsolutePath().getParent());
        return new Report(Files.newBufferedWriter(file, StandardCharsets.UTF_8), file);
    }

    /** The surface, the EGL config and the GL strings, before init; stack is null unless --gl named one. */
    public void setup(String stack, String surface, int width, int height, int frames, boolean verify,
            String expectRenderer, List<String> command, String eglVendor, String eglVersion, ConfigSizes config,
            GlStrings gl) {
        Json setup = Json.event("setup");
        if (stack != null) setup.put("stack", stack);
        write(setup.put("surface", surface).put("width", width).put("height", height)
                .put("frames", frames).put("verify", verify)
                .put("expect_renderer", expectRenderer).putStrings("command", command)
                .put("egl", new Json().put("vendor", eglVendor).put("version", eglVersion))
                .put("config", new Json().put("red", config.red()).put("green", config.green())
                        .put("blue", config.blue()).put("alpha", config.alpha()).put("depth", config.depth())
                        .put("stencil", config.stencil()))
                .put("gl", new Json().put("version", gl.version()).put("vendor", gl.vendor())
                        .put("renderer", gl.renderer()).put("extensions", gl.extensions())));
    }

    /** A platform-log record, in the frame it was logged in (0 for init's). */
    public void log(int frame, int priority, String tag, String text) {
        write(Json.event("log").put("frame", frame).put("priority", priority).put("tag", tag).put("text", text));
    }

    /** A GL error the renderer logged after a call. */
    public void glError(int frame, String call, int code, String name) {
        write(Json.event("gl_error").put("frame", frame).put("call", call).put("code", "0x" + Integer.toHexString(code))
                .put("name", name));
    }

    /**
     * A frame and how long it took: unchecked without --verify, or for the
     * reason given; otherwise passed, or failed at the probes listed, with the
     * grey of the renderer's frame rendererFrame (a pause moves the host's
     * count on alone).
     */
    public void frame(int frame, int rendererFrame, long nanos, boolean verify, String uncheckedWhy,
            List<Mismatch> mismatches) {
        Json event = Json.event("frame").put("frame", frame).put("ms", nanos / 1e6);
        if (!verify) {
            write(event.put("verdict", "unchecked"));
            return;
        }
        if (uncheckedWhy != null) {
            write(event.put("verdict", "unchecked").put("reason", uncheckedWhy));
            return;
        }
        List<Json> failed = new ArrayList<>();
        for (Mismatch m : mismatches) {
            failed.add(new Json().put("probe", m.probe().name()).put("x", m.probe().x()).put("y", m.probe().y())
                    .put("expected", Argb.format(m.expected())).put("observed", Argb.format(m.observed())));
        }
        write(event.put("verdict", mismatches.isEmpty() ? "pass" : "fail").put("grey", Oracle.grey(rendererFrame))
                .put("mismatches", failed));
    }

    /** A frame written as a PNG (--png, --png-every). */
    public void png(int frame, Path file) {
        write(Json.event("png").put("frame", frame).put("file", absolute(file)));
    }

    /** The images of the frame the oracle rejected. */
    public void rejectedFrame(int frame, Path observed, Path expected, Path difference) {
        write(Json.event("rejected_frame").put("frame", frame).put("observed", absolute(observed))
                .put("expected", absolute(expected)).put("difference", absolute(difference)));
    }

    /** init called again, before this frame, for the surface's new size. */
    public void resize(int frame, int width, int height) {
        write(Json.event("resize").put("frame", frame).put("width", width).put("height", height));
    }

    /** A --lifecycle event played before a frame; size and objects are null while there is no context. */
    public void lifecycle(LifecycleEvent event, int frame, Size size, int deletedPrograms, GlObjects objects,
            long residentKb, long nanos) {
        Json json = Json.event("lifecycle").put("kind", event.kind().label()).put("position", event.position())
                .put("frame", frame);
        if (size != null) json.put("width", size.width()).put("height", size.height());
        if (objects != null) {
            json.put("deleted_program", deletedPrograms).put("programs", objects.programs())
                    .put("shaders", objects.shaders());
        }
        write(json.put("rss_kb", residentKb).put("ms", nanos / 1e6));
    }

    /**
     * The end of a run that drew frames; verdict "pass", "fail" or
     * "unchecked", with the reason a person reads; lifecycle is null without
     * --lifecycle.
     */
    public void summary(int frames, double seconds, double framesPerSecond, double p50Millis, double p95Millis,
            double p99Millis, int glErrors, String verdict, String reason, LifecycleTally lifecycle) {
        Json summary = Json.event("summary").put("frames", frames).put("seconds", seconds)
                .put("frames_per_second", framesPerSecond).put("p50_ms", p50Millis).put("p95_ms", p95Millis)
                .put("p99_ms", p99Millis).put("gl_errors", glErrors).put("verdict", verdict).put("reason", reason);
        if (lifecycle != null) {
            summary.put("lifecycle", new Json().put("events", lifecycle.events())
                    .put("max_programs", lifecycle.maxPrograms()).put("max_shaders", lifecycle.maxShaders())
                    .put("first_rss_kb", lifecycle.firstKb()).put("last_rss_kb", lifecycle.lastKb())
                    .put("cycles", lifecycle.cycles()).put("cycle_ms", lifecycle.cycleMillis())
                    .put("kb_per_cycle", lifecycle.kilobytesPerCycle()));
        }
        write(summary);
    }

    /** The end of a run refused before its first frame. */
    public void summaryBeforeFrames(String reason) {
        write(Json.event("summary").put("verdict", "fail").put("reason", reason));
    }

    private static String absolute(Path file) {
        return file.toAbsolutePath().normalize().toString();
    }

    private void write(Json event) {
        if (out == null) return;
        try {
            out.write(event.toString());
            out.write('\n');
        } catch (IOException e) {
            throw new UncheckedIOException("cannot write the report " + file, e);
        }
    }

    @Override
    public void close() throws IOException {
        if (out != null) out.close();
    }
}
