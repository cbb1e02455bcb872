package com.quendar.orvik.host.output;

import com.quendar.orvik.host.values.Expectations;
import com.quendar.orvik.host.values.Verdict;
import static com.quendar.orvik.host.output.ReportFormat.*;

import com.google.gson.stream.JsonWriter;
import com.quendar.orvik.host.output.ReportFormat.Event;
import com.quendar.orvik.host.values.Size;
import com.quendar.orvik.host.values.LifecycleEvent;
import com.quendar.orvik.host.lifecycle.LifecycleTally;
import com.quendar.orvik.host.lifecycle.ProgramKeeper.GlObjects;
import com.quendar.orvik.host.natives.ConfigSizes;
import com.quendar.orvik.host.natives.GlStrings;
import com.quendar.orvik.host.oracle.Argb;
import com.quendar.orvik.host.oracle.Region;
import com.quendar.orvik.host.oracle.Oracle;
import com.quendar.orvik.host.oracle.WrongPixels;
import com.quendar.orvik.host.values.ReadPlan;
import java.io.BufferedInputStream;
import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.Closeable;
import java.io.EOFException;
import java.io.IOException;
import java.io.InputStream;
import java.io.StringWriter;
import java.io.UncheckedIOException;
import java.nio.ByteBuffer;
import java.nio.channels.Channels;
import java.nio.channels.FileChannel;
import java.nio.charset.StandardCharsets;
import java.nio.file.FileSystemException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.nio.file.StandardOpenOption;
import java.util.List;
import java.util.zip.GZIPInputStream;
import java.util.zip.GZIPOutputStream;

/**
 * The run's JSON-lines record (--report): one event per line, in the order
 * they happened. Each event is one method here; ReportFormat names its fields.
 * Each line reaches the file in one write, so a run ended by any signal
 * leaves only whole lines; a line the disk had no room for is taken back,
 * and a report left with no line is removed. A file named .gz is gzip,
 * flushed after each line so that what a killed run leaves inflates up to
 * its last whole line. Each line is written as it happens, a frame's as soon
 * as the frame is done: a run killed at any moment loses at most the frame
 * it was drawing.
 */
public final class Report implements Closeable {
    private final FileChannel out; // null: no report asked for
    private final Path file;
    private final ByteArrayOutputStream deflated; // null: a plain file
    private final GZIPOutputStream gzip;
    private long written; // bytes of whole lines
    private boolean failed;
    private int frameLines;
    private boolean ended; // the summary is written: a line after it would be another run's
    private Expectations.Expected expected; // null: no --expect line names the run
    private List<String> earlierTries = List.of();
    private final StringBuilder frameLine = new StringBuilder(128);
    private byte[] frameBytes = new byte[128];

    /** The fields of one event after its name. */
    private interface Fields {
        void write(JsonWriter json) throws IOException;
    }

    private Report(FileChannel out, Path file, boolean gzip) throws IOException {
        this.out = out;
        this.file = file;
        deflated = gzip ? new ByteArrayOutputStream(1024) : null;
        this.gzip = gzip ? new GZIPOutputStream(deflated, 64 * 1024, true) : null;
    }

    /**
     * No report for a null file; the file's folder must be there. The run
     * holds a lock on a regular file while it writes: two runs writing one
     * report would interleave their lines, so a second is refused before it
     * empties the first's. A device such as /dev/null keeps no report, and
     * any number of runs may write to it.
     */
    public static Report open(Path file) throws IOException {
        if (file == null) return new Report(null, null, false);
        FileChannel out = FileChannel.open(file, StandardOpenOption.CREATE, StandardOpenOption.WRITE);
        if (Files.isRegularFile(file) && !heldForThisRun(file) && out.tryLock() == null) {
            out.close();
            throw new FileSystemException(file.toString(), null, "another run is writing it");
        }
        out.truncate(0);
        return new Report(out, file, file.getFileName().toString().endsWith(".gz"));
    }

    /** The surface, the EGL config and the GL strings, before init; stack is null unless --gl named one. */
    public void setup(String stack, String surface, int width, int height, int frames, boolean verify,
            String expectRenderer, List<String> command, String eglVendor, String eglVersion, ConfigSizes config,
            GlStrings gl) {
        write(Event.SETUP, json -> {
            if (stack != null) json.name(STACK).value(stack);
            json.name(SURFACE).value(surface).name(WIDTH).value(width).name(HEIGHT).value(height)
                    .name(FRAMES).value(frames).name(VERIFY).value(verify)
                    .name(EXPECT_RENDERER).value(expectRenderer);
            strings(json.name(COMMAND), command);
            json.name(EGL).beginObject().name(VENDOR).value(eglVendor).name(VERSION).value(eglVersion)
                    .endObject();
            json.name(CONFIG).beginObject().name(RED).value(config.red()).name(GREEN).value(config.green())
                    .name(BLUE).value(config.blue()).name(ALPHA).value(config.alpha())
                    .name(DEPTH).value(config.depth()).name(STENCIL).value(config.stencil()).endObject();
            json.name(GL).beginObject().name(VERSION).value(gl.version()).name(VENDOR).value(gl.vendor())
                    .name(RENDERER).value(gl.renderer()).name(EXTENSIONS).value(gl.extensions()).endObject();
        });
    }

    /** What the tries before this one came to (--retry), written into its summary. */
    public synchronized void earlierTries(List<String> tries) {
        this.earlierTries = List.copyOf(tries);
    }

    /** What --expect lists for the run, written into its summary; null for nothing. */
    public synchronized void expect(Expectations.Expected expected) {
        this.expected = expected;
    }

    /** A platform-log record, in the frame it was logged in (0 for init's). */
    public void log(int frame, int priority, char letter, String tag, String text) {
        write(Event.LOG, json -> json.name(FRAME).value(frame).name(PRIORITY).value(priority)
                .name(LETTER).value(String.valueOf(letter)).name(TAG).value(tag).name(TEXT).value(text));
    }

    /** A GL error the renderer logged after a call. */
    public void glError(int frame, String call, int code, String name) {
        write(Event.GL_ERROR, json -> json.name(FRAME).value(frame).name(CALL).value(call)
                .name(CODE).value("0x" + Integer.toHexString(code)).name(NAME).value(name));
    }

    /**
     * A frame and how long it took: unchecked without --verify, or for the
     * reason given; otherwise passed, or failed with what was wrong, with the
     * grey of the renderer's frame rendererFrame (a pause moves the host's
     * count on alone) and the pixels checked.
     */
    public void frame(int frame, int rendererFrame, long nanos, boolean verify, String uncheckedWhy, int checked,
            WrongPixels wrong) {
        if (uncheckedWhy == null && wrong == null) {
            passedOrUnchecked(frame, rendererFrame, nanos, verify, checked);
            return;
        }
        write(Event.FRAME, json -> {
            json.name(FRAME).value(frame);
            number(json.name(MS), nanos / 1e6);
            if (!verify || uncheckedWhy != null) {
                json.name(VERDICT).value(Verdict.UNCHECKED.word());
                if (uncheckedWhy != null) json.name(REASON).value(uncheckedWhy);
                return;
            }
            // As the float the renderer keeps, not the double it widens to.
            json.name(VERDICT).value(Verdict.FAIL.word())
                    .name(GREY).value(Float.valueOf(Oracle.grey(rendererFrame))).name(CHECKED).value(checked);
            Region r = wrong.region();
            json.name(WRONG).beginObject().name(WRONG_PIXELS).value(wrong.wrong()).name(REGIONS).value(wrong.regions())
                    .name(REGION).beginObject().name(LEFT).value(r.left()).name(TOP).value(r.top())
                    .name(RIGHT).value(r.right()).name(BOTTOM).value(r.bottom()).endObject()
                    .name(REGION_PIXELS).value(wrong.regionWrong()).name(X).value(wrong.x()).name(Y).value(wrong.y())
                    .name(EXPECTED).value(wrong.expected()).name(OBSERVED).value(Argb.format(wrong.observed()))
                    .name(TEXT).value(wrong.describe()).endObject();
        });
    }

    // Nearly every line of a report is a frame with nothing to list. It is
    // built by hand, as gson writes it, into one reused buffer: through gson
    // it took 10 to 30 µs more.
    private synchronized void passedOrUnchecked(int frame, int rendererFrame, long nanos, boolean verify,
            int checked) {
        if (out == null || failed || ended) return;
        frameLines++;
        StringBuilder line = frameLine(frameLine, frame, rendererFrame, nanos, verify, checked);
        int length = line.length();
        if (frameBytes.length < length) frameBytes = new byte[length * 2];
        for (int i = 0; i < length; i++) frameBytes[i] = (byte) line.charAt(i); // ASCII: names, words, digits
        emit(frameBytes, length);
    }

    // The line of a frame with nothing to list, in line, emptied first.
    private static StringBuilder frameLine(StringBuilder line, int frame, int rendererFrame, long nanos,
            boolean verify, int checked) {
        line.setLength(0);
        line.append(FRAME_LINE_START).append(frame).append(FRAME_LINE_MS).append(nanos / 1e6)
                .append(FRAME_LINE_VERDICT);
        if (verify) {
            // As the float the renderer keeps, not the double it widens to.
            line.append(Verdict.PASS.word()).append(FRAME_LINE_GREY).append(Oracle.grey(rendererFrame))
                    .append(FRAME_LINE_CHECKED).append(checked).append(FRAME_LINE_CHECKED_END);
        } else {
            line.append(Verdict.UNCHECKED.word()).append(FRAME_LINE_END);
        }
        return line.append('\n');
    }

    /** A frame written as a PNG (--png, --png-every). */
    public void png(int frame, Path file) {
        write(Event.PNG, json -> json.name(FRAME).value(frame).name(FILE).value(absolute(file)));
    }

    /** The images of the frame the oracle rejected. */
    public void rejectedFrame(int frame, Path observed, Path expected, Path difference) {
        write(Event.REJECTED_FRAME, json -> json.name(FRAME).value(frame).name(OBSERVED).value(absolute(observed))
                .name(EXPECTED).value(absolute(expected)).name(DIFFERENCE).value(absolute(difference)));
    }

    /** init called again, before this frame, for the surface's new size. */
    public void resize(int frame, int width, int height) {
        write(Event.RESIZE, json -> json.name(FRAME).value(frame).name(WIDTH).value(width).name(HEIGHT).value(height));
    }

    /** A --lifecycle event played before a frame; size and objects are null while there is no context. */
    public void lifecycle(LifecycleEvent event, int frame, Size size, int deletedPrograms, GlObjects objects,
            long residentKb, long nanos) {
        write(Event.LIFECYCLE, json -> {
            json.name(KIND).value(event.kind().label()).name(POSITION).value(event.position())
                    .name(FRAME).value(frame);
            if (size != null) json.name(WIDTH).value(size.width()).name(HEIGHT).value(size.height());
            if (objects != null) {
                json.name(DELETED_PROGRAM).value(deletedPrograms).name(PROGRAMS).value(objects.programs())
                        .name(SHADERS).value(objects.shaders());
            }
            json.name(RSS_KB).value(residentKb);
            number(json.name(MS), nanos / 1e6);
        });
    }

    /**
     * The end of a run that got to its frames, with the
     * reason a person reads; CPU times are per frame, the process's and the GL thread's; errorRecords counts the log's error-priority
     * records; lifecycle is null without --lifecycle, plan without --verify or
     * before one was chosen.
     */
    public void summary(int frames, double seconds, double framesPerSecond, double p50Millis, double p95Millis,
            double p99Millis, double cpuMillis, double glThreadCpuMillis, int errorRecords, int glErrors,
            Verdict verdict, String reason, LifecycleTally lifecycle, ReadPlan plan) {
        write(Event.SUMMARY, json -> {
            json.name(FRAMES).value(frames);
            number(json.name(SECONDS), seconds);
            number(json.name(FRAMES_PER_SECOND), framesPerSecond);
            number(json.name(P50_MS), p50Millis);
            number(json.name(P95_MS), p95Millis);
            number(json.name(P99_MS), p99Millis);
            number(json.name(CPU_MS_PER_FRAME), cpuMillis);
            number(json.name(GL_THREAD_CPU_MS_PER_FRAME), glThreadCpuMillis);
            json.name(ERROR_RECORDS).value(errorRecords).name(GL_ERRORS).value(glErrors).name(VERDICT).value(verdict.word()).name(REASON).value(reason);
            if (plan != null) json.name(READS).value(plan.word());
            expected(json);
            if (lifecycle == null) return;
            json.name(LIFECYCLE).beginObject().name(EVENTS).value(lifecycle.events())
                    .name(MAX_PROGRAMS).value(lifecycle.maxPrograms()).name(MAX_SHADERS).value(lifecycle.maxShaders())
                    .name(FIRST_RSS_KB).value(lifecycle.firstKb()).name(LAST_RSS_KB).value(lifecycle.lastKb())
                    .name(CYCLES).value(lifecycle.cycles());
            number(json.name(CYCLE_MS), lifecycle.cycleMillis());
            number(json.name(KB_PER_CYCLE), lifecycle.kilobytesPerCycle());
            json.endObject();
        });
    }

    /**
     * The end of a run that did not get to the end of its frames: failed
     * before its first frame, an output could not be written, or it was
     * ended from outside its thread; with the frames it wrote.
     */
    public void summaryWithoutFrames(Verdict verdict, String reason) {
        int frames = frameLines;
        write(Event.SUMMARY, json -> expected(json.name(FRAMES).value(frames).name(VERDICT).value(verdict.word())
                .name(REASON).value(reason)));
    }

    /** The variable that tells a run its report is held for it (the report's absolute path): it takes no lock. */
    public static final String HELD_VARIABLE = "ORVIK_REPORT_HELD";

    /**
     * A report that a run in another process writes, locked by the process
     * that started it from before the run until the run's summary is in, so
     * that no third run takes it between the run's end and a summary added
     * for it. Closed with no line in it, it is removed, with the folders made for it.
     */
    public static final class Held implements Closeable {
        private final Path file;
        private final FileChannel channel;
        private final OutputFolders folders;

        private Held(Path file, FileChannel channel, OutputFolders folders) {
            this.file = file;
            this.channel = channel;
            this.folders = folders;
        }

        /** The report's absolute path, as HELD_VARIABLE gives it. */
        public String path() {
            return absolute(file);
        }

        /** The summary of the run, which died before it wrote one; expected as --expect lists it, or null. */
        public void appendSummary(Verdict verdict, String reason, Expectations.Expected expected) throws IOException {
            Report.appendSummary(channel, file, verdict, reason, expected);
        }

        @Override
        public void close() throws IOException {
            try (channel) {
                if (Files.isRegularFile(file) && channel.size() == 0) {
                    Files.delete(file);
                    folders.removeMade();
                }
            }
        }
    }

    /**
     * The report held for a run about to start, its folder made; null when
     * another run writes it or it is no regular file, which the run is left
     * to find for itself.
     */
    public static Held hold(Path file) throws IOException {
        OutputFolders folders = new OutputFolders();
        folders.make(file.toAbsolutePath().getParent(), null);
        FileChannel channel = FileChannel.open(file, StandardOpenOption.CREATE, StandardOpenOption.READ,
                StandardOpenOption.WRITE);
        if (!Files.isRegularFile(file) || channel.tryLock() == null) {
            channel.close();
            return null;
        }
        return new Held(file, channel, folders);
    }

    // The run's parent holds the lock for it.
    private static boolean heldForThisRun(Path file) {
        String held = System.getenv(HELD_VARIABLE);
        return held != null && held.equals(absolute(file));
    }

    /**
     * The summary of a run whose process died before it wrote one, added by
     * the process that started it after the report's last whole line. A gzip
     * report cut at a line is no stream to add to: its lines and the summary
     * are written anew under a temporary name, then renamed.
     */
    public static void appendSummary(Path file, Verdict verdict, String reason, Expectations.Expected expected)
            throws IOException {
        try (FileChannel channel = FileChannel.open(file, StandardOpenOption.READ, StandardOpenOption.WRITE)) {
            appendSummary(channel, file, verdict, reason, expected);
        }
    }

    // Through the channel given, left open: closing another one on the file would let go of its lock.
    private static void appendSummary(FileChannel channel, Path file, Verdict verdict, String reason,
            Expectations.Expected expected) throws IOException {
        if (!file.getFileName().toString().endsWith(".gz")) {
            long whole = channel.size();
            ByteBuffer block = ByteBuffer.allocate(8192);
            search:
            while (whole > 0) {
                long from = Math.max(0, whole - block.capacity());
                block.clear().limit((int) (whole - from));
                while (block.hasRemaining() && channel.read(block, from + block.position()) >= 0) {}
                for (int i = block.position() - 1; i >= 0; i--) {
                    if (block.get(i) == '\n') {
                        whole = from + i + 1;
                        break search;
                    }
                }
                whole = from;
            }
            channel.truncate(whole);
            Report report = new Report(channel, file, false);
            report.written = whole;
            report.frameLines = frameLines(Channels.newInputStream(channel.position(0)), whole);
            channel.position(whole);
            report.expected = expected;
            report.summaryWithoutFrames(verdict, reason);
            return;
        }
        ByteArrayOutputStream text = new ByteArrayOutputStream();
        try {
            new GZIPInputStream(Channels.newInputStream(channel.position(0))).transferTo(text);
        } catch (EOFException e) {
            // where the run died: what came before is whole up to its last line
        }
        byte[] lines = text.toByteArray();
        int whole = lines.length;
        while (whole > 0 && lines[whole - 1] != '\n') whole--;
        Path temporary = file.resolveSibling(AtomicFile.temporaryName(file.getFileName().toString()));
        try {
            try (Report report = new Report(FileChannel.open(temporary, StandardOpenOption.CREATE_NEW,
                    StandardOpenOption.WRITE), temporary, true)) {
                report.gzip.write(lines, 0, whole);
                report.frameLines = frameLines(new ByteArrayInputStream(lines), whole);
                report.expected = expected;
                report.summaryWithoutFrames(verdict, reason);
            }
            Files.move(temporary, file, StandardCopyOption.ATOMIC_MOVE, StandardCopyOption.REPLACE_EXISTING);
        } finally {
            Files.deleteIfExists(temporary);
        }
    }

    // What the summary says beside the run's own verdict: --expect's line, and the tries before.
    private void expected(JsonWriter json) throws IOException {
        if (expected != null) json.name(EXPECTED).value(expected.verdict().word()).name(EXPECTED_REASON).value(expected.reason());
        if (!earlierTries.isEmpty()) strings(json.name(EARLIER_TRIES), earlierTries);
    }

    // The frame lines among the first length bytes of a report.
    private static int frameLines(InputStream in, long length) throws IOException {
        byte[] start = (FRAME_LINE_START).getBytes(StandardCharsets.US_ASCII);
        InputStream lines = new BufferedInputStream(in, 64 * 1024);
        int count = 0;
        int matched = 0; // bytes of start matched since the line began; -1: not a frame line
        for (long at = 0; at < length; at++) {
            int b = lines.read();
            if (b < 0) break;
            if (b == '\n') {
                matched = 0;
            } else if (matched >= 0 && matched < start.length) {
                matched = b == start[matched] ? matched + 1 : -1;
                if (matched == start.length) count++;
            }
        }
        return count;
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

    private synchronized void write(Event event, Fields fields) {
        if (out == null || failed || ended) return;
        if (event == Event.FRAME) frameLines++;
        ended = event == Event.SUMMARY;
        StringWriter text = new StringWriter();
        try {
            JsonWriter json = new JsonWriter(text);
            json.beginObject().name(EVENT).value(event.word());
            fields.write(json);
            json.endObject().flush();
        } catch (IOException e) {
            throw new UncheckedIOException("a StringWriter does not fail", e);
        }
        byte[] bytes = (text + "\n").getBytes(StandardCharsets.UTF_8);
        emit(bytes, bytes.length);
    }

    // One whole line, the first length bytes of bytes, to the file in one write.
    private void emit(byte[] bytes, int length) {
        try {
            if (gzip != null) {
                gzip.write(bytes, 0, length);
                gzip.flush();
                bytes = deflated.toByteArray();
                length = bytes.length;
                deflated.reset();
            }
            writeWhole(bytes, length);
        } catch (IOException e) {
            failed = true;
            takeBackCutLine();
            throw new WriteFailedException(file.toString(), e);
        }
    }

    private void writeWhole(byte[] bytes, int length) throws IOException {
        ByteBuffer line = ByteBuffer.wrap(bytes, 0, length);
        while (line.hasRemaining()) out.write(line);
        written += length;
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
    public synchronized void close() throws IOException {
        if (out == null) return;
        try (out) {
            if (gzip == null) return;
            if (!failed && written > 0) {
                gzip.finish();
                byte[] tail = deflated.toByteArray();
                writeWhole(tail, tail.length);
            }
            gzip.close();
        }
    }
}
