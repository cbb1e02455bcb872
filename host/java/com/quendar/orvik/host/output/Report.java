package com.quendar.orvik.host.output;

import com.quendar.orvik.host.values.Verdict;
import com.google.gson.stream.JsonWriter;
import com.quendar.orvik.host.values.Size;
import com.quendar.orvik.host.values.LifecycleEvent;
import com.quendar.orvik.host.lifecycle.LifecycleTally;
import com.quendar.orvik.host.lifecycle.ProgramKeeper.GlObjects;
import com.quendar.orvik.host.natives.ConfigSizes;
import com.quendar.orvik.host.natives.GlStrings;
import com.quendar.orvik.host.oracle.Argb;
import com.quendar.orvik.host.oracle.Mismatch;
import com.quendar.orvik.host.oracle.Oracle;
import java.io.Closeable;
import java.io.IOException;
import java.io.StringWriter;
import java.io.UncheckedIOException;
import java.nio.ByteBuffer;
import java.nio.channels.FileChannel;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardOpenOption;
import java.util.List;

/**
 * The run's JSON-lines record (--report): one event per line, in the order
 * they happened. Each event is one method here, so the format is this file.
 * Each line reaches the file in one write as it happens, so a run ended by
 * any signal leaves only whole lines; a line the disk had no room for is
 * taken back, and a report left with no line is removed.
 */
public final class Report implements Closeable {
    private final FileChannel out; // null: no report asked for
    private final Path file;
    private long written; // bytes of whole lines
    private boolean failed;

    /** The fields of one event after its name. */
    private interface Fields {
        void write(JsonWriter json) throws IOException;
    }

    private Report(FileChannel out, Path file) {
        this.out = out;
        this.file = file;
    }

    /** No report for a null file; the file's folder must be there. */
    public static Report open(Path file) throws IOException {
        if (file == null) return new Report(null, null);
        return new Report(FileChannel.open(file, StandardOpenOption.CREATE, StandardOpenOption.WRITE,
                StandardOpenOption.TRUNCATE_EXISTING), file);
    }

    /** The surface, the EGL config and the GL strings, before init; stack is null unless --gl named one. */
    public void setup(String stack, String surface, int width, int height, int frames, boolean verify,
            String expectRenderer, List<String> command, String eglVendor, String eglVersion, ConfigSizes config,
            GlStrings gl) {
        write("setup", json -> {
            if (stack != null) json.name("stack").value(stack);
            json.name("surface").value(surface).name("width").value(width).name("height").value(height)
                    .name("frames").value(frames).name("verify").value(verify)
                    .name("expect_renderer").value(expectRenderer);
            strings(json.name("command"), command);
            json.name("egl").beginObject().name("vendor").value(eglVendor).name("version").value(eglVersion)
                    .endObject();
            json.name("config").beginObject().name("red").value(config.red()).name("green").value(config.green())
                    .name("blue").value(config.blue()).name("alpha").value(config.alpha())
                    .name("depth").value(config.depth()).name("stencil").value(config.stencil()).endObject();
            json.name("gl").beginObject().name("version").value(gl.version()).name("vendor").value(gl.vendor())
                    .name("renderer").value(gl.renderer()).name("extensions").value(gl.extensions()).endObject();
        });
    }

    /** A platform-log record, in the frame it was logged in (0 for init's). */
    public void log(int frame, int priority, char letter, String tag, String text) {
        write("log", json -> json.name("frame").value(frame).name("priority").value(priority)
                .name("letter").value(String.valueOf(letter)).name("tag").value(tag).name("text").value(text));
    }

    /** A GL error the renderer logged after a call. */
    public void glError(int frame, String call, int code, String name) {
        write("gl_error", json -> json.name("frame").value(frame).name("call").value(call)
                .name("code").value("0x" + Integer.toHexString(code)).name("name").value(name));
    }

    /**
     * A frame and how long it took: unchecked without --verify, or for the
     * reason given; otherwise passed, or failed at the probes listed, with the
     * grey of the renderer's frame rendererFrame (a pause moves the host's
     * count on alone).
     */
    public void frame(int frame, int rendererFrame, long nanos, boolean verify, String uncheckedWhy,
            List<Mismatch> mismatches) {
        write("frame", json -> {
            json.name("frame").value(frame);
            number(json.name("ms"), nanos / 1e6);
            if (!verify || uncheckedWhy != null) {
                json.name("verdict").value(Verdict.UNCHECKED.word());
                if (uncheckedWhy != null) json.name("reason").value(uncheckedWhy);
                return;
            }
            // As the float the renderer keeps, not the double it widens to.
            json.name("verdict").value((mismatches.isEmpty() ? Verdict.PASS : Verdict.FAIL).word())
                    .name("grey").value(Float.valueOf(Oracle.grey(rendererFrame)));
            json.name("mismatches").beginArray();
            for (Mismatch m : mismatches) {
                json.beginObject().name("probe").value(m.probe().name()).name("x").value(m.probe().x())
                        .name("y").value(m.probe().y()).name("expected").value(Argb.format(m.expected()))
                        .name("observed").value(Argb.format(m.observed())).endObject();
            }
            json.endArray();
        });
    }

    /** A frame written as a PNG (--png, --png-every). */
    public void png(int frame, Path file) {
        write("png", json -> json.name("frame").value(frame).name("file").value(absolute(file)));
    }

    /** The images of the frame the oracle rejected. */
    public void rejectedFrame(int frame, Path observed, Path expected, Path difference) {
        write("rejected_frame", json -> json.name("frame").value(frame).name("observed").value(absolute(observed))
                .name("expected").value(absolute(expected)).name("difference").value(absolute(difference)));
    }

    /** init called again, before this frame, for the surface's new size. */
    public void resize(int frame, int width, int height) {
        write("resize", json -> json.name("frame").value(frame).name("width").value(width).name("height").value(height));
    }

    /** A --lifecycle event played before a frame; size and objects are null while there is no context. */
    public void lifecycle(LifecycleEvent event, int frame, Size size, int deletedPrograms, GlObjects objects,
            long residentKb, long nanos) {
        write("lifecycle", json -> {
            json.name("kind").value(event.kind().label()).name("position").value(event.position())
                    .name("frame").value(frame);
            if (size != null) json.name("width").value(size.width()).name("height").value(size.height());
            if (objects != null) {
                json.name("deleted_program").value(deletedPrograms).name("programs").value(objects.programs())
                        .name("shaders").value(objects.shaders());
            }
            json.name("rss_kb").value(residentKb);
            number(json.name("ms"), nanos / 1e6);
        });
    }

    /**
     * The end of a run that got to its frames, with the
     * reason a person reads; errorRecords counts the log's error-priority
     * records; lifecycle is null without --lifecycle.
     */
    public void summary(int frames, double seconds, double framesPerSecond, double p50Millis, double p95Millis,
            double p99Millis, int errorRecords, int glErrors, Verdict verdict, String reason,
            LifecycleTally lifecycle) {
        write("summary", json -> {
            json.name("frames").value(frames);
            number(json.name("seconds"), seconds);
            number(json.name("frames_per_second"), framesPerSecond);
            number(json.name("p50_ms"), p50Millis);
            number(json.name("p95_ms"), p95Millis);
            number(json.name("p99_ms"), p99Millis);
            json.name("error_records").value(errorRecords).name("gl_errors").value(glErrors).name("verdict").value(verdict.word()).name("reason").value(reason);
            if (lifecycle == null) return;
            json.name("lifecycle").beginObject().name("events").value(lifecycle.events())
                    .name("max_programs").value(lifecycle.maxPrograms()).name("max_shaders").value(lifecycle.maxShaders())
                    .name("first_rss_kb").value(lifecycle.firstKb()).name("last_rss_kb").value(lifecycle.lastKb())
                    .name("cycles").value(lifecycle.cycles());
            number(json.name("cycle_ms"), lifecycle.cycleMillis());
            number(json.name("kb_per_cycle"), lifecycle.kilobytesPerCycle());
            json.endObject();
        });
    }

    /**
     * The end of a run that did not get to the end of its frames: failed
     * before its first frame, or an output could not be written.
     */
    public void summaryWithoutFrames(Verdict verdict, String reason) {
        write("summary", json -> json.name("verdict").value(verdict.word()).name("reason").value(reason));
    }

    private static String absolute(Path file) {
        return file.toAbsolutePath().normalize().toString();
    }

    // JSON has no NaN or infinity: such a figure is written as null.
    private static void number(JsonWriter json, double value) throws IOException {
        if (Double.isFinite(value)) json.value(value);
        else json.nullValue();
    }

    /** A list of strings; null writes null. */
    private static void strings(JsonWriter json, List<String> values) throws IOException {
        if (values == null) {
            json.nullValue();
            return;
        }
        json.beginArray();
        for (String value : values) json.value(value);
        json.endArray();
    }

    private synchronized void write(String event, Fields fields) {
        if (out == null || failed) return;
        StringWriter text = new StringWriter();
        try {
            JsonWriter json = new JsonWriter(text);
            json.beginObject().name("event").value(event);
            fields.write(json);
            json.endObject().flush();
        } catch (IOException e) {
            throw new UncheckedIOException("a StringWriter does not fail", e);
        }
        ByteBuffer line = ByteBuffer.wrap((text + "\n").getBytes(StandardCharsets.UTF_8));
        try {
            while (line.hasRemaining()) out.write(line);
            written += line.capacity();
        } catch (IOException e) {
            failed = true;
            takeBackCutLine();
            throw new WriteFailedException(file.toString(), e);
        }
    }

    private void takeBackCutLine() {
        if (!Files.isRegularFile(file)) return;
        try {
            out.truncate(written);
            if (written == 0) Files.delete(file);
        } catch (IOException e) {
            // The line stays cut; the write's own failure is what is said.
        }
    }

    @Override
    public void close() throws IOException {
        if (out != null) out.close();
    }
}
