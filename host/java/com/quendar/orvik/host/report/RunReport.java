package com.quendar.orvik.host.report;

import static com.quendar.orvik.host.output.ReportFormat.*;

import com.google.gson.JsonArray;
import com.google.gson.JsonElement;
import com.google.gson.JsonObject;
import com.google.gson.JsonParseException;
import com.google.gson.JsonParser;
import com.quendar.orvik.host.output.ReportFormat.Event;
import com.quendar.orvik.host.values.FrameTimes;
import com.quendar.orvik.host.values.Expectations;
import com.quendar.orvik.host.values.Verdict;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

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
    private static final int LOG_CHARS = 4 << 20;
    /** Error records kept for the page's table of them. */
    static final int ERRORS_KEPT = 1_000;
    /** Resize and lifecycle events kept; past them the timeline counts them. */
    static final int MARKS_KEPT = 1_000;
    /** Rejected frames kept with what was wrong in them, and their images. */
    static final int REJECTED_KEPT = 20;
    /** PNG events kept: the page's thumbnails. */
    static final int PNGS_KEPT = 100;
    /** Up to this many frames each is kept, so that a short run is drawn frame by frame. */
    static final int FRAMES_KEPT = 1_500;
    /** GL errors are counted by call and code; past this many pairs only the total grows. */
    private static final int GL_ERROR_KINDS = 1_000;

    public record Setup(String stack, String surface, int width, int height, String eglVendor, String eglVersion,
            int red, int green, int blue, int alpha, int depth, int stencil, String glVersion, String glVendor,
            String glRenderer, List<String> extensions, List<String> command, String expectRenderer) {
        /** The config as --expect names it. */
        public String configName() {
            return Expectations.configName(red, green, blue, alpha, depth, stencil);
        }

        String config() {
            return "RGBA " + red + "" + green + "" + blue + "" + alpha + ", depth " + depth + ", stencil " + stencil;
        }

        String egl() {
            return "EGL " + eglVersion + " (" + eglVendor + ")";
        }
    }

    /** letter is the platform log's for the priority, as the host wrote it; '?' in a report without it. */
    public record LogRecord(int frame, int priority, char letter, String tag, String text) {
        static final int ERROR = 6;
    }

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
            Expectations.Expected expected, List<String> earlierTries) {
        public Summary {
            earlierTries = earlierTries == null ? List.of() : List.copyOf(earlierTries);
        }
    }

    private final Path file;
    private final Setup setup;
    private final List<LogRecord> log = new ArrayList<>();
    private long logCount;
    private long logChars;
    private final List<LogRecord> errorRecords = new ArrayList<>();
    private long errorCount;
    private final Map<String, GlErrors> glErrors = new LinkedHashMap<>();
    private long glErrorCount;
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
    private final List<Mark> marks = new ArrayList<>();
    private long markCount;
    private long problemsUnkept; // lifecycle problems among the events past MARKS_KEPT
    private final List<Png> pngs = new ArrayList<>();
    private long pngCount;
    private final List<Rejected> rejected = new ArrayList<>();
    private long rejectedImages;
    private Summary summary; // null: the run ended without one
    private boolean cut;
    private boolean temporary;

    private RunReport(Path file, Setup setup) {
        this.file = file;
        this.setup = setup;
    }

    /** Reads a plain or gzip report; NotAReportException when the file is not one of ours. */
    public static RunReport read(Path file) throws IOException {
        try (ReportLines lines = new ReportLines(file)) {
            if (!lines.next()) throw new NotAReportException(file + " is not an orvik report: it is empty");
            JsonObject first = parse(file, lines.text(), 1, lines.cut() && lines.gzipCut());
            if (first == null) {
                throw new NotAReportException(file + " is not an orvik report: its gzip data ends inside line 1,"
                        + " before the run's setup is whole");
            }
            JsonElement name = first.get(EVENT);
            if (name == null || !name.isJsonPrimitive() || !Event.SETUP.word().equals(name.getAsString())) {
                throw new NotAReportException(file + " is not an orvik report: its first line is not a setup event");
            }
            RunReport run = new RunReport(file, setup(file, first));
            while (lines.next()) {
                int number = lines.number();
                if (!lines.cut() && run.frameLine(lines.bytes(), lines.start(), lines.length())) continue;
                // A run killed mid-write leaves its last line short: what came before still counts.
                JsonObject event = parse(file, lines.text(), number, lines.cut());
                if (event == null) {
                    run.cut = true;
                    continue;
                }
                try {
                    run.add(event);
                } catch (RuntimeException e) {
                    throw notOurs(file, number, "an event not as orvik writes one (" + e.getMessage() + ")");
                }
            }
            // Only the columns are kept, so that a report read takes little room beside the next one read.
            run.columns = Plots.columns(run.timeline, run.firstFrame, run.lastFrame);
            run.timeline = null;
            return run;
        }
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
        return log;
    }

    public long logCount() {
        return logCount;
    }

    /** The first records of error priority, ERRORS_KEPT at most. */
    public List<LogRecord> errorRecords() {
        return errorRecords;
    }

    public long errorCount() {
        return errorCount;
    }

    /** By call and code, in the order each first happened. */
    public List<GlErrors> glErrors() {
        return List.copyOf(glErrors.values());
    }

    public long glErrorCount() {
        return glErrorCount;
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
        return marks;
    }

    public long markCount() {
        return markCount;
    }

    /** How many of the lifecycle events past the ones kept left more than one program. */
    public long problemsUnkept() {
        return problemsUnkept;
    }

    /** The first PNGs written, PNGS_KEPT at most. */
    public List<Png> pngs() {
        return pngs;
    }

    public long pngCount() {
        return pngCount;
    }

    /** The images of the first frames rejected, REJECTED_KEPT at most. */
    public List<Rejected> rejected() {
        return rejected;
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

    // The frame events are nearly every line of a long report, and are read
    // from their bytes when they are as Report writes those of a frame that
    // passed or was not checked (ReportFormat's FRAME_LINE pieces). Any other
    // line, and any line that is not quite that, is for the general reading
    // to read or refuse.
    private static final byte[] FRAME_START = ascii(FRAME_LINE_START);
    private static final byte[] MS_FIELD = ascii(FRAME_LINE_MS);
    private static final byte[] VERDICT_FIELD = ascii(FRAME_LINE_VERDICT);
    private static final byte[] LINE_END = ascii(FRAME_LINE_END);
    private static final byte[] GREY_FIELD = ascii(FRAME_LINE_GREY);
    private static final byte[] CHECKED_FIELD = ascii(FRAME_LINE_CHECKED);
    private static final byte[] CHECKED_END = ascii(FRAME_LINE_CHECKED_END);
    private static final byte[][] VERDICT_WORDS = Arrays.stream(Verdict.values()).map(v -> ascii(v.word()))
            .toArray(byte[][]::new);

    private static byte[] ascii(String s) {
        return s.getBytes(StandardCharsets.US_ASCII);
    }

    private boolean frameLine(byte[] b, int start, int length) {
        int end = start + length;
        int at = expect(b, start, end, FRAME_START);
        if (at < 0) return false;
        int frame = 0;
        int digits = 0;
        for (; at < end && b[at] >= '0' && b[at] <= '9' && digits < 9; at++, digits++) frame = frame * 10 + b[at] - '0';
        if (digits == 0 || (at = expect(b, at, end, MS_FIELD)) < 0) return false;
        int number = at;
        at = numberEnd(b, at, end);
        if (at == number) return false;
        double ms = Double.parseDouble(new String(b, number, at - number, StandardCharsets.US_ASCII));
        if ((at = expect(b, at, end, VERDICT_FIELD)) < 0) return false;
        Verdict verdict = null;
        for (Verdict v : Verdict.values()) {
            int after = expect(b, at, end, VERDICT_WORDS[v.ordinal()]);
            if (after >= 0 && after < end && b[after] == '"') {
                verdict = v;
                at = after;
                break;
            }
        }
        if (verdict == null) return false;
        if (expect(b, at, end, LINE_END) == end) {
            addFrame(new Frame(frame, ms, verdict, null));
            return true;
        }
        if ((at = expect(b, at, end, GREY_FIELD)) < 0) return false;
        int grey = at;
        at = numberEnd(b, at, end);
        if (at == grey || (at = expect(b, at, end, CHECKED_FIELD)) < 0) return false;
        int checked = at;
        for (; at < end && b[at] >= '0' && b[at] <= '9' && at - checked < 10; at++) {}
        if (at == checked || expect(b, at, end, CHECKED_END) != end) return false;
        addFrame(new Frame(frame, ms, verdict, null));
        return true;
    }

    // Where the bytes after the expected ones start, or -1 when they are not there.
    private static int expect(byte[] b, int at, int end, byte[] expected) {
        if (end - at < expected.length) return -1;
        for (int i = 0; i < expected.length; i++) {
            if (b[at + i] != expected[i]) return -1;
        }
        return at + expected.length;
    }

    // The end of a JSON number starting at from: a digit or '-' first, then digits, '.', 'e', 'E', '+' and '-'.
    private static int numberEnd(byte[] b, int from, int end) {
        if (from >= end || !(b[from] == '-' || b[from] >= '0' && b[from] <= '9')) return from;
        int at = from + 1;
        while (at < end && (b[at] >= '0' && b[at] <= '9' || b[at] == '.' || b[at] == 'e' || b[at] == 'E'
                || b[at] == '+' || b[at] == '-')) {
            at++;
        }
        return at;
    }

    // Frames come in order, each once: a line of a frame already counted was
    // written twice, by a run that died as it wrote it (an older host's
    // parent wrote the line the run held back once more).
    private void addFrame(Frame f) {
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
        if (failed && rejectedCount++ < REJECTED_KEPT) rejectedFrames.add(f);
        timeline.frame(f.frame(), f.ms(), failed);
        if (frames != null) {
            frames.add(new Frame(f.frame(), f.ms(), f.verdict(), null));
            if (frames.size() > FRAMES_KEPT) frames = null;
        }
    }

    private void addLog(LogRecord r) {
        logCount++;
        int chars = r.text() == null ? 0 : r.text().length();
        if (log.size() < LOG_KEPT && logChars + chars <= LOG_CHARS) {
            log.add(r);
            logChars += chars;
        }
        if (r.priority() >= LogRecord.ERROR && errorCount++ < ERRORS_KEPT) errorRecords.add(r);
    }

    private void addGlError(int frame, String call, String code, String name) {
        glErrorCount++;
        String key = call + " " + code;
        GlErrors known = glErrors.get(key);
        if (known != null) {
            glErrors.put(key, new GlErrors(known.call(), known.code(), known.name(), known.firstFrame(), known.times() + 1));
        } else if (glErrors.size() < GL_ERROR_KINDS) {
            glErrors.put(key, new GlErrors(call, code, name, frame, 1));
        }
    }

    private void addMark(Mark m) {
        markCount++;
        timeline.event(m.frame());
        if (marks.size() < MARKS_KEPT) marks.add(m);
        else if (m.problem() != null) problemsUnkept++;
    }

    private void add(JsonObject event) {
        String name = text(event, EVENT);
        if (name == null) throw new IllegalArgumentException("no event name");
        Event kind = Event.of(name);
        if (kind == null) return; // an event of a newer host: the page shows what it knows
        switch (kind) {
            case LOG -> addLog(new LogRecord(number(event, FRAME), number(event, PRIORITY),
                    letter(text(event, LETTER)), text(event, TAG), text(event, TEXT)));
            case GL_ERROR -> addGlError(number(event, FRAME), text(event, CALL), text(event, CODE), text(event, NAME));
            case FRAME -> addFrame(frame(event));
            case RESIZE -> addMark(new Mark(number(event, FRAME), Event.RESIZE,
                    number(event, WIDTH) + "x" + number(event, HEIGHT), null));
            case LIFECYCLE -> addMark(new Mark(number(event, FRAME), Event.LIFECYCLE, lifecycleWhat(event),
                    lifecycleProblem(event)));
            case PNG -> {
                int frame = number(event, FRAME);
                String png = text(event, FILE);
                if (png == null) throw new IllegalArgumentException("no file named");
                if (pngCount++ < PNGS_KEPT) pngs.add(new Png(frame, located(png)));
            }
            case REJECTED_FRAME -> {
                int frame = number(event, FRAME);
                String observed = text(event, OBSERVED);
                String expected = text(event, EXPECTED);
                String difference = text(event, DIFFERENCE);
                if (observed == null || expected == null || difference == null) {
                    throw new IllegalArgumentException("no file named");
                }
                if (rejectedImages++ < REJECTED_KEPT) {
                    rejected.add(new Rejected(frame, located(observed), located(expected), located(difference)));
                }
            }
            case SUMMARY -> summary = new Summary(verdict(event), text(event, REASON),
                    optionalInt(event, FRAMES), optionalDouble(event, FRAMES_PER_SECOND),
                    optionalDouble(event, P50_MS), optionalDouble(event, P95_MS), optionalDouble(event, P99_MS),
                    optionalDouble(event, CPU_MS_PER_FRAME), optionalDouble(event, GL_THREAD_CPU_MS_PER_FRAME),
                    optionalInt(event, GL_ERRORS),
                    Expectations.Expected.of(text(event, EXPECTED), text(event, EXPECTED_REASON)),
                    strings(event, EARLIER_TRIES));
            case SETUP -> {} // a report's first line, read before the rest
        }
    }

    private static Frame frame(JsonObject event) {
        Failure failure = null;
        JsonElement wrong = event.get(WRONG);
        if (wrong != null && wrong.isJsonObject()) {
            JsonObject w = wrong.getAsJsonObject();
            JsonElement region = w.get(REGION);
            if (region == null || !region.isJsonObject()) {
                throw new IllegalArgumentException("\"" + WRONG + "\" has no \"" + REGION + "\"");
            }
            JsonObject r = region.getAsJsonObject();
            failure = new Failure(text(w, TEXT), number(w, WRONG_PIXELS), number(r, LEFT), number(r, TOP),
                    number(r, RIGHT), number(r, BOTTOM), number(w, REGION_PIXELS), number(w, X), number(w, Y),
                    text(w, EXPECTED), text(w, OBSERVED));
        }
        JsonElement ms = event.get(MS);
        return new Frame(number(event, FRAME), ms == null || ms.isJsonNull() ? 0 : ms.getAsDouble(),
                verdict(event), failure);
    }

    private static Verdict verdict(JsonObject event) {
        String word = text(event, VERDICT);
        Verdict verdict = Verdict.of(word);
        if (verdict == null) throw new IllegalArgumentException("\"" + VERDICT + "\" is " + word + ", no verdict of orvik's");
        return verdict;
    }

    // The event's kind and the surface size it left, e.g. "rotate 800x480".
    private static String lifecycleWhat(JsonObject event) {
        String kind = text(event, KIND);
        if (kind == null) throw new IllegalArgumentException("no \"" + KIND + "\"");
        Integer width = optionalInt(event, WIDTH);
        Integer height = optionalInt(event, HEIGHT);
        return width != null && height != null ? kind + " " + width + "x" + height : kind;
    }

    // The host keeps one program alive in a context that stays; more after an event is a leak on our side.
    private static String lifecycleProblem(JsonObject event) {
        Integer programs = optionalInt(event, PROGRAMS);
        return programs != null && programs > 1 ? programs + " GL programs alive after it, not one" : null;
    }

    // As written, or beside the report when the report and its images were moved together.
    private Path located(String written) {
        if (written == null) throw new IllegalArgumentException("no file named");
        Path path = Path.of(written);
        if (Files.exists(path) || path.getFileName() == null) return path;
        Path beside = file.toAbsolutePath().resolveSibling(path.getFileName());
        return Files.exists(beside) ? beside : path;
    }

    private static Setup setup(Path file, JsonObject event) {
        try {
            JsonObject egl = object(event, EGL);
            JsonObject config = object(event, CONFIG);
            JsonObject gl = object(event, GL);
            String extensions = text(gl, EXTENSIONS);
            return new Setup(text(event, STACK), text(event, SURFACE), number(event, WIDTH),
                    number(event, HEIGHT), text(egl, VENDOR), text(egl, VERSION), number(config, RED),
                    number(config, GREEN), number(config, BLUE), number(config, ALPHA), number(config, DEPTH),
                    number(config, STENCIL), text(gl, VERSION), text(gl, VENDOR), text(gl, RENDERER),
                    extensions == null || extensions.isBlank() ? List.of()
                            : Arrays.asList(extensions.trim().split("\\s+")),
                    strings(event, COMMAND), text(event, EXPECT_RENDERER));
        } catch (RuntimeException e) {
            throw notOurs(file, 1, "a setup event not as orvik writes one (" + e.getMessage() + ")");
        }
    }

    // Null for a line cut short at the end of the file; anything else that is not a JSON object is not ours.
    private static JsonObject parse(Path file, String line, int number, boolean mayBeCut) {
        try {
            JsonElement element = JsonParser.parseString(line);
            if (element.isJsonObject()) return element.getAsJsonObject();
        } catch (JsonParseException e) {
            if (mayBeCut) return null;
        }
        throw notOurs(file, number, "not a JSON object");
    }

    private static NotAReportException notOurs(Path file, int line, String what) {
        return new NotAReportException(file + " is not an orvik report: line " + line + " is " + what);
    }

    private static JsonObject object(JsonObject o, String key) {
        JsonElement e = o.get(key);
        if (e == null || !e.isJsonObject()) throw new IllegalArgumentException("no \"" + key + "\" object");
        return e.getAsJsonObject();
    }

    private static char letter(String text) {
        return text != null && text.length() == 1 ? text.charAt(0) : '?';
    }

    private static String text(JsonObject o, String key) {
        JsonElement e = o.get(key);
        if (e == null || e.isJsonNull()) return null;
        if (!e.isJsonPrimitive()) throw new IllegalArgumentException("\"" + key + "\" is not a string");
        return e.getAsString();
    }

    private static int number(JsonObject o, String key) {
        JsonElement e = o.get(key);
        if (e == null || e.isJsonNull()) throw new IllegalArgumentException("no \"" + key + "\"");
        return e.getAsInt();
    }

    private static Integer optionalInt(JsonObject o, String key) {
        JsonElement e = o.get(key);
        return e == null || e.isJsonNull() ? null : e.getAsInt();
    }

    private static Double optionalDouble(JsonObject o, String key) {
        JsonElement e = o.get(key);
        return e == null || e.isJsonNull() ? null : e.getAsDouble();
    }

    private static List<String> strings(JsonObject o, String key) {
        JsonElement e = o.get(key);
        if (e == null || !e.isJsonArray()) return null;
        List<String> out = new ArrayList<>();
        for (JsonElement item : (JsonArray) e) out.add(item.getAsString());
        return out;
    }
}
