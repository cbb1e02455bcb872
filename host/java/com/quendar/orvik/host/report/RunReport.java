package com.quendar.orvik.host.report;

import com.quendar.orvik.host.schema.Event;
import com.quendar.orvik.host.values.FrameTimes;
import com.quendar.orvik.host.values.ConfigName;
import com.quendar.orvik.host.values.Expectations;
import com.quendar.orvik.host.values.Verdict;
import java.io.IOException;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;

/**
 * One run as its JSON-lines report tells it, read once, line by line, into
 * summaries of fixed size however long the run: the counts, a histogram of
 * the frame times, the timeline the plot is drawn from, and the first of the
 * log records, events, rejected frames and PNGs. A run killed before its end
 * has no summary, and may end in a line cut short; both read as interrupted.
 */
public final class RunReport {
    /** Log records kept, and at most this many characters of their text. */
    static final int LOG_KEPT = 10_000;
    /** Error records kept for the page's table of them. */
    static final int ERRORS_KEPT = 1_000;
    /** Resize and lifecycle events kept; past them the timeline counts them. */
    static final int MARKS_KEPT = 1_000;
    /** The driver's messages kept for the page (--gl-debug). */
    static final int DEBUG_KEPT = 1_000;
    /** The driver's messages of one frame kept for its JUnit message, should the frame be rejected. */
    static final int FRAME_DEBUG_KEPT = 20;
    /** Rejected frames kept with what was wrong in them, and their images. */
    static final int REJECTED_KEPT = 20;
    /** PNG events kept: the page's thumbnails. */
    static final int PNGS_KEPT = 100;
    /** Up to this many frames each is kept, so that a short run is drawn frame by frame. */
    static final int FRAMES_KEPT = 1_500;

    public record Setup(String stack, String surface, int width, int height, String eglVendor, String eglVersion,
            int red, int green, int blue, int alpha, int depth, int stencil, int samples, String glVersion, String glVendor,
            String glRenderer, List<String> extensions, List<String> command, String expectRenderer) {
        /** The config as --expect names it. */
        public String configName() {
            return sizes().toString();
        }

        private ConfigName sizes() {
            return new ConfigName(red, green, blue, alpha, depth, stencil, samples);
        }

        /** Whether the run's command line named its config (--config). */
        public boolean configAsked() {
            if (command == null) return false;
            for (String arg : command) {
                if (arg.equals("--config") || arg.startsWith("--config=")) return true;
            }
            return false;
        }

        String config() {
            return configName() + " (" + sizes().describe() + ")";
        }

        String egl() {
            return "EGL " + eglVersion + " (" + eglVendor + ")";
        }
    }

    /** letter is the platform log's for the priority, as the host wrote it; '?' in a report without it. */
    public record LogRecord(int frame, int priority, char letter, String tag, String text) {
        static final int ERROR = 6;
    }

    /** A driver's KHR_debug message (--gl-debug), in the words the report gives its codes. */
    public record DebugMessage(int frame, String source, String type, long id, String severity, String text) {}

    /** The GL errors of one call and code: how many, and the frame of the first. */
    public record GlErrors(String call, String code, String name, int firstFrame, long times) {}

    /**
     * What was wrong in a rejected frame: pixels wrong in all, the largest
     * region of them (left to right, top to bottom, inclusive) with its count,
     * its first pixel and what that should have shown; text is the line a person reads.
     */
    public record Failure(String text, int pixels, int left, int top, int right, int bottom, int regionPixels, int x,
            int y, String expected, String observed) {}

    /** failure is null unless the frame was rejected, or its report line did not say. */
    public record Frame(int frame, double ms, Verdict verdict, Failure failure) {}

    /** Something that happened to the surface or the context between frames: a resize, a lifecycle event. */
    public record Mark(int frame, Event kind, String what, String problem) {}

    public record Png(int frame, Path file) {}

    public record Rejected(int frame, Path observed, Path expected, Path difference) {}

    /** Null fields are the ones the summary left out (a run stopped by the renderer guard has no times). */
    /** As the run wrote it; a figure it did not write (an older host's, a run cut short) is null. */
    public record Summary(Verdict verdict, String reason, Integer frames, Double framesPerSecond, Double p50,
            Double p95, Double p99, Double cpuMsPerFrame, Double glThreadCpuMsPerFrame, Integer glErrors,
            Expectations.Expected expected, List<String> earlierTries, boolean glDebug) {
        public Summary {
            earlierTries = earlierTries == null ? List.of() : List.copyOf(earlierTries);
        }
    }

    private final Path file;
    private final Setup setup;
    private final FrameTimes times = new FrameTimes();
    private Timeline timeline = new Timeline(); // while reading; then its columns
    private Timeline.Column[] columns;
    private List<Frame> frames = new ArrayList<>(); // null once there are more than FRAMES_KEPT
    private long frameCount;
    private long checkedCount;
    private long rejectedCount;
    private double totalMs;
    private double minMs = Double.POSITIVE_INFINITY;
    private double maxMs = Double.NEGATIVE_INFINITY;
    private int firstFrame;
    private int lastFrame;
    private int repeatedLines; // frame lines after the first of their frame
    private int firstRepeated;
    private final List<Frame> rejectedFrames = new ArrayList<>();
    private final KeptEvents kept;
    private Summary summary; // null: the run ended without one
    private boolean cut;
    private boolean temporary;

    RunReport(Path file, Setup setup) {
        this.file = file;
        this.setup = setup;
        kept = new KeptEvents(file);
    }

    /** Reads a plain or gzip report; NotAReportException when the file is not one of ours. */
    public static RunReport read(Path file) throws IOException {
        return ReportReading.read(file);
    }

    public Path file() {
        return file;
    }

    /** The report is removed once the pages are made of it: they do not name it. */
    public void markTemporary() {
        temporary = true;
    }

    /** The report's file as the pages name it, or null for a temporary one. */
    public Path keptFile() {
        return temporary ? null : file.toAbsolutePath().normalize();
    }

    public Setup setup() {
        return setup;
    }

    /** The first records logged, LOG_KEPT at most. */
    public List<LogRecord> log() {
        return kept.log;
    }

    public long logCount() {
        return kept.logCount;
    }

    /** The first records of error priority, ERRORS_KEPT at most. */
    public List<LogRecord> errorRecords() {
        return kept.errorRecords;
    }

    public long errorCount() {
        return kept.errorCount;
    }

    /** By call and code, in the order each first happened. */
    public List<GlErrors> glErrors() {
        return List.copyOf(kept.glErrors.values());
    }

    public long glErrorCount() {
        return kept.glErrorCount;
    }

    /** The driver's first messages (--gl-debug), DEBUG_KEPT at most. */
    public List<DebugMessage> debugMessages() {
        return kept.debug;
    }

    public long debugCount() {
        return kept.debugCount;
    }

    /** The driver's messages of a frame among rejectedFrames(), in the order they came; none for another. */
    public List<DebugMessage> debugOfRejected(int frame) {
        return kept.rejectedDebug.getOrDefault(frame, List.of());
    }

    /** Whether the run asked for the driver's messages (--gl-debug), as its summary says. */
    public boolean glDebug() {
        return summary != null && summary.glDebug() || kept.debugCount > 0;
    }

    /** Every frame of a run of FRAMES_KEPT frames or fewer; null for a longer one, which columns() draws. */
    public List<Frame> frames() {
        return frames;
    }

    public long frameCount() {
        return frameCount;
    }

    /** Frames passed or rejected, not unchecked. */
    public long checkedCount() {
        return checkedCount;
    }

    public long rejectedCount() {
        return rejectedCount;
    }

    /** The first frames rejected, REJECTED_KEPT at most, with what was wrong in them. */
    public List<Frame> rejectedFrames() {
        return rejectedFrames;
    }

    public double totalMs() {
        return totalMs;
    }

    public int firstFrame() {
        return firstFrame;
    }

    /** Frame lines that repeat a frame already read, which are not counted, and the first such frame. */
    public int repeatedLines() {
        return repeatedLines;
    }

    public int firstRepeated() {
        return firstRepeated;
    }

    public int lastFrame() {
        return lastFrame;
    }

    double minMs() {
        return minMs;
    }

    double maxMs() {
        return maxMs;
    }

    FrameTimes times() {
        return times;
    }

    /** The run in the frame-time plot's pixel columns. */
    Timeline.Column[] columns() {
        return columns;
    }

    /** The first resize and lifecycle events, MARKS_KEPT at most. */
    public List<Mark> marks() {
        return kept.marks;
    }

    public long markCount() {
        return kept.markCount;
    }

    /** How many of the lifecycle events past the ones kept left more than one program. */
    public long problemsUnkept() {
        return kept.problemsUnkept;
    }

    /** The first PNGs written, PNGS_KEPT at most. */
    public List<Png> pngs() {
        return kept.pngs;
    }

    public long pngCount() {
        return kept.pngCount;
    }

    /** The images of the first frames rejected, REJECTED_KEPT at most. */
    public List<Rejected> rejected() {
        return kept.rejected;
    }

    public Summary summary() {
        return summary;
    }

    /** As the summary recorded it; interrupted for a report without one. */
    public Verdict verdict() {
        return summary == null ? Verdict.INTERRUPTED : summary.verdict();
    }

    /** What the tries before this run came to (--retry): none for a first try. */
    public List<String> earlierTries() {
        return summary == null ? List.of() : summary.earlierTries();
    }

    /** What --expect listed for the run, or null. */
    public Expectations.Expected expected() {
        return summary == null ? null : summary.expected();
    }

    /**
     * "expected crash (the driver aborts)" for a run that came to the verdict
     * --expect lists, "unexpected pass (...)" for one listed to fail that
     * passed, else null.
     */
    public String expectation() {
        return expected() == null ? null : expected().describe(verdict());
    }

    /** The verdict as the exit status takes it: an expected one as a pass, an unexpected pass as a failure. */
    public Verdict judged() {
        Expectations.Expected e = expected();
        if (e != null && e.met(verdict())) return Verdict.PASS;
        if (e != null && e.unexpectedPass(verdict())) return Verdict.FAIL;
        return verdict();
    }

    public String reason() {
        if (summary != null) return summary.reason();
        return Verdict.INTERRUPTED.word() + ": the report ends without a summary" + (cut ? ", in a line cut short" : "")
                + " (the run was killed)";
    }

    /** The stack's name when the run was given one, else the GL_RENDERER. */
    public String name() {
        return setup.stack() != null ? setup.stack() : setup.glRenderer();
    }

    /** The name, and the config when --config named it: runs of one stack with several configs apart. */
    public String title() {
        return setup.configAsked() ? name() + " " + setup.configName() : name();
    }

    /** From the summary, or from the frames when the run ended without one. */
    public double framesPerSecond() {
        if (summary != null && summary.framesPerSecond() != null) return summary.framesPerSecond();
        return totalMs > 0 ? frameCount / (totalMs / 1000) : Double.NaN;
    }

    /**
     * The percentile of the frame times in ms: the summary's, or from the
     * frames in the histogram the run keeps, so within 0.1% of what it gives;
     * NaN with no frames.
     */
    public double percentile(int percent) {
        if (summary != null) {
            Double given = percent == 50 ? summary.p50() : percent == 95 ? summary.p95() : percent == 99 ? summary.p99() : null;
            if (given != null) return given;
        }
        return frameCount == 0 ? Double.NaN : times.percentileMillis(percent);
    }

    // Frames come in order, each once: a line of a frame already counted was
    // written twice, by a run that died as it wrote it (an older host's
    // parent wrote the line the run held back once more).
    void addFrame(Frame f) {
        if (frameCount > 0 && f.frame() <= lastFrame) {
            if (repeatedLines++ == 0) firstRepeated = f.frame();
            return;
        }
        if (frameCount == 0) firstFrame = f.frame();
        lastFrame = f.frame();
        frameCount++;
        totalMs += f.ms();
        minMs = Math.min(minMs, f.ms());
        maxMs = Math.max(maxMs, f.ms());
        times.add(Math.round(f.ms() * 1e6));
        boolean failed = f.verdict() == Verdict.FAIL;
        if (failed || f.verdict() == Verdict.PASS) checkedCount++;
        if (failed && rejectedCount++ < REJECTED_KEPT) {
            rejectedFrames.add(f);
            kept.frameRejected(f.frame());
        }
        timeline.frame(f.frame(), f.ms(), failed);
        if (frames != null) {
            frames.add(new Frame(f.frame(), f.ms(), f.verdict(), null));
            if (frames.size() > FRAMES_KEPT) frames = null;
        }
    }

    KeptEvents kept() {
        return kept;
    }

    void addMark(Mark m) {
        timeline.event(m.frame());
        kept.addMark(m);
    }

    void ended(Summary summary) {
        this.summary = summary;
    }

    void cutShort() {
        cut = true;
    }

    // Only the columns are kept, so that a report read takes little room beside the next one read.
    void read() {
        columns = Plots.columns(timeline, firstFrame, lastFrame);
        timeline = null;
    }
}
