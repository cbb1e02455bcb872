package com.quendar.orvik.host.output;

import com.quendar.orvik.host.values.Expectations;
import com.quendar.orvik.host.values.Verdict;

import com.quendar.orvik.host.values.Size;
import com.quendar.orvik.host.values.ContextHold;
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
import com.quendar.orvik.host.schema.FrameLine;
import com.quendar.orvik.host.schema.ReportEvent;
import com.quendar.orvik.host.schema.ReportJson;
import java.io.ByteArrayOutputStream;
import java.io.Closeable;
import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.channels.FileChannel;
import java.nio.charset.StandardCharsets;
import java.nio.file.FileSystemException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardOpenOption;
import java.util.List;
import java.util.zip.GZIPOutputStream;

/**
 * The run's JSON-lines record (--report): one event per line, in the order
 * they happened. Each event is one method here, written as ReportEvent's
 * record of it.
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
        write(new ReportEvent.Setup(stack, surface, width, height, frames, verify, expectRenderer, command,
                new ReportEvent.Egl(eglVendor, eglVersion),
                new ReportEvent.Config(config.red(), config.green(), config.blue(), config.alpha(), config.depth(),
                        config.stencil(), config.samples()),
                new ReportEvent.Gl(gl.version(), gl.vendor(), gl.renderer(), gl.extensions())));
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
        write(new ReportEvent.Log(frame, priority, String.valueOf(letter), tag, text));
    }

    /** A GL error the renderer logged after a call. */
    public void glError(int frame, String call, int code, String name) {
        write(new ReportEvent.GlError(frame, call, "0x" + Integer.toHexString(code), name));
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
        if (!verify || uncheckedWhy != null) {
            write(new ReportEvent.Frame(frame, nanos / 1e6, Verdict.UNCHECKED, uncheckedWhy, null, null, null));
            return;
        }
        Region r = wrong.region();
        write(new ReportEvent.Frame(frame, nanos / 1e6, Verdict.FAIL, null, Oracle.grey(rendererFrame), checked,
                new ReportEvent.Wrong(wrong.wrong(), wrong.regions(),
                        new ReportEvent.Region(r.left(), r.top(), r.right(), r.bottom()), wrong.regionWrong(),
                        wrong.x(), wrong.y(), wrong.expected(), Argb.format(wrong.observed()), wrong.describe())));
    }

    // Nearly every line of a report is a frame with nothing to list: built
    // by FrameLine into one reused buffer.
    private synchronized void passedOrUnchecked(int frame, int rendererFrame, long nanos, boolean verify,
            int checked) {
        if (out == null || failed || ended) return;
        frameLines++;
        StringBuilder line = FrameLine.write(frameLine, frame, nanos / 1e6, verify,
                verify ? Oracle.grey(rendererFrame) : 0, checked);
        int length = line.length();
        if (frameBytes.length < length) frameBytes = new byte[length * 2];
        for (int i = 0; i < length; i++) frameBytes[i] = (byte) line.charAt(i); // ASCII: names, words, digits
        emit(frameBytes, length);
    }

    /** A frame written as a PNG (--png, --png-every). */
    public void png(int frame, Path file) {
        write(new ReportEvent.Png(frame, absolute(file)));
    }

    /** The images of the frame the oracle rejected. */
    public void rejectedFrame(int frame, Path observed, Path expected, Path difference) {
        write(new ReportEvent.RejectedFrame(frame, absolute(observed), absolute(expected), absolute(difference)));
    }

    /** init called again, before this frame, for the surface's new size. */
    public void resize(int frame, int width, int height) {
        write(new ReportEvent.Resize(frame, width, height));
    }

    /**
     * A --lifecycle event played before a frame; size and objects are null while there is no context; held is
     * what a pause=keep held the context current on, sameContext whether the resume after one found it.
     */
    public void lifecycle(LifecycleEvent event, int frame, Size size, int deletedPrograms, GlObjects objects,
            long residentKb, long nanos, ContextHold held, Boolean sameContext) {
        write(new ReportEvent.Lifecycle(event.kind().label(), event.position(), frame,
                size == null ? null : size.width(), size == null ? null : size.height(),
                objects == null ? null : deletedPrograms, objects == null ? null : objects.programs(),
                objects == null ? null : objects.shaders(), residentKb, nanos / 1e6,
                held == null ? null : held.word(), sameContext));
    }

    /**
     * The end of a run that got to its frames, with the reason a person
     * reads; CPU times are per frame, the process's and the GL thread's;
     * errorRecords counts the log's error-priority records; lifecycle is null
     * without --lifecycle, plan without --verify or before one was chosen.
     */
    public void summary(int frames, double seconds, double framesPerSecond, double p50Millis, double p95Millis,
            double p99Millis, double cpuMillis, double glThreadCpuMillis, int errorRecords, int glErrors,
            Verdict verdict, String reason, LifecycleTally lifecycle, ReadPlan plan) {
        boolean kept = lifecycle != null && lifecycle.keptCycles() > 0;
        ReportEvent.LifecycleTotals totals = lifecycle == null ? null
                : new ReportEvent.LifecycleTotals(lifecycle.events(), lifecycle.maxPrograms(),
                        lifecycle.maxShaders(), lifecycle.firstKb(), lifecycle.lastKb(), lifecycle.cycles(),
                        lifecycle.cycleMillis(), lifecycle.kilobytesPerCycle(), kept ? lifecycle.keptCycles() : null,
                        kept ? lifecycle.keptCycleMillis() : null, kept ? lifecycle.heldBy().word() : null,
                        kept ? lifecycle.contextNotKept() == null : null);
        synchronized (this) {
            write(new ReportEvent.Summary(frames, seconds, framesPerSecond, p50Millis, p95Millis, p99Millis,
                    cpuMillis, glThreadCpuMillis, errorRecords, glErrors, verdict, reason,
                    plan == null ? null : plan.word(), expectedWord(), expectedReason(), tries(), totals));
        }
    }

    /**
     * The end of a run that did not get to the end of its frames: failed
     * before its first frame, an output could not be written, or it was
     * ended from outside its thread; with the frames it wrote.
     */
    public synchronized void summaryWithoutFrames(Verdict verdict, String reason) {
        write(new ReportEvent.Summary(frameLines, null, null, null, null, null, null, null, null, null, verdict,
                reason, null, expectedWord(), expectedReason(), tries(), null));
    }

    // What the summary says beside the run's own verdict: --expect's line, and the tries before.
    private String expectedWord() {
        return expected == null ? null : expected.verdict().word();
    }

    private String expectedReason() {
        return expected == null ? null : expected.reason();
    }

    private List<String> tries() {
        return earlierTries.isEmpty() ? null : earlierTries;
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
            AddedSummary.append(channel, file, verdict, reason, expected);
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
            AddedSummary.append(channel, file, verdict, reason, expected);
        }
    }

    // A report taken up again after its run died, at its last whole line;
    // into gzip, for a .gz written anew, the lines it had.
    static Report resumed(FileChannel out, Path file, boolean gzip, long written, byte[] lines, int whole,
            int frameLines, Expectations.Expected expected) throws IOException {
        Report report = new Report(out, file, gzip);
        report.written = written;
        if (gzip) report.gzip.write(lines, 0, whole);
        report.frameLines = frameLines;
        report.expected = expected;
        return report;
    }

    private static String absolute(Path file) {
        return file.toAbsolutePath().normalize().toString();
    }

    private synchronized void write(ReportEvent event) {
        if (out == null || failed || ended) return;
        if (event instanceof ReportEvent.Frame) frameLines++;
        ended = event instanceof ReportEvent.Summary;
        byte[] bytes = (ReportJson.line(event) + "\n").getBytes(StandardCharsets.UTF_8);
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
