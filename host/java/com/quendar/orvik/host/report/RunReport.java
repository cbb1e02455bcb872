package com.quendar.orvik.host.report;

import static com.quendar.orvik.host.output.ReportFormat.*;

import com.google.gson.JsonArray;
import com.google.gson.JsonElement;
import com.google.gson.JsonObject;
import com.google.gson.JsonParseException;
import com.google.gson.JsonParser;
import com.quendar.orvik.host.output.ReportFormat.Event;
import com.quendar.orvik.host.values.Verdict;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

/**
 * One run as its JSON-lines report tells it. A run killed before its end has
 * no summary, and may end in a line cut short; both read as interrupted.
 */
public final class RunReport {
    public record Setup(String stack, String surface, int width, int height, String eglVendor, String eglVersion,
            int red, int green, int blue, int alpha, int depth, int stencil, String glVersion, String glVendor,
            String glRenderer, List<String> extensions, List<String> command, String expectRenderer) {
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

    public record GlError(int frame, String call, String code, String name) {}

    public record Failure(String probe, int x, int y, String expected, String observed) {
        String describe() {
            return probe + " at (" + x + ", " + y + "): expected " + expected + " observed " + observed;
        }
    }

    public record Frame(int frame, double ms, Verdict verdict, List<Failure> failures) {}

    /** Something that happened to the surface or the context between frames: a resize, a lifecycle event. */
    public record Mark(int frame, Event kind, String what, String problem) {}

    public record Png(int frame, Path file) {}

    public record Rejected(int frame, Path observed, Path expected, Path difference) {}

    /** Null fields are the ones the summary left out (a run stopped by the renderer guard has no times). */
    public record Summary(Verdict verdict, String reason, Integer frames, Double framesPerSecond, Double p50,
            Double p95, Double p99, Integer glErrors) {}

    private final Path file;
    private final Setup setup;
    private final List<LogRecord> log = new ArrayList<>();
    private final List<GlError> glErrors = new ArrayList<>();
    private final List<Frame> frames = new ArrayList<>();
    private final List<Mark> marks = new ArrayList<>();
    private final List<Png> pngs = new ArrayList<>();
    private final List<Rejected> rejected = new ArrayList<>();
    private Summary summary; // null: the run ended without one
    private boolean cut;

    private RunReport(Path file, Setup setup) {
        this.file = file;
        this.setup = setup;
    }

    /** Reads a report; NotAReportException when the file is not one of ours. */
    public static RunReport read(Path file) throws IOException {
        byte[] bytes = Files.readAllBytes(file);
        if (bytes.length == 0) throw new NotAReportException(file + " is not an orvik report: it is empty");
        boolean endsWhole = bytes[bytes.length - 1] == '\n';
        // Decoded leniently: a line cut short may end inside a character.
        List<String> lines = new String(bytes, StandardCharsets.UTF_8).lines().toList();
        JsonObject first = parse(file, lines.get(0), 1, false);
        JsonElement name = first.get(EVENT);
        if (name == null || !name.isJsonPrimitive() || !Event.SETUP.word().equals(name.getAsString())) {
            throw new NotAReportException(file + " is not an orvik report: its first line is not a setup event");
        }
        RunReport run = new RunReport(file, setup(file, first));
        for (int i = 1; i < lines.size(); i++) {
            // A run killed mid-write leaves its last line short: what came before still counts.
            boolean last = i == lines.size() - 1;
            JsonObject event = parse(file, lines.get(i), i + 1, last && !endsWhole);
            if (event == null) {
                run.cut = true;
                continue;
            }
            try {
                run.add(event);
            } catch (RuntimeException e) {
                throw notOurs(file, i + 1, "an event not as orvik writes one (" + e.getMessage() + ")");
            }
        }
        return run;
    }

    public Path file() {
        return file;
    }

    public Setup setup() {
        return setup;
    }

    public List<LogRecord> log() {
        return log;
    }

    public List<GlError> glErrors() {
        return glErrors;
    }

    public List<Frame> frames() {
        return frames;
    }

    public List<Mark> marks() {
        return marks;
    }

    public List<Png> pngs() {
        return pngs;
    }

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
        double total = frames.stream().mapToDouble(Frame::ms).sum();
        return total > 0 ? frames.size() / (total / 1000) : Double.NaN;
    }

    /** The nearest-rank percentile of the frame times in ms, as the host computes it; NaN with no frames. */
    public double percentile(int percent) {
        if (summary != null) {
            Double given = percent == 50 ? summary.p50() : percent == 95 ? summary.p95() : percent == 99 ? summary.p99() : null;
            if (given != null) return given;
        }
        if (frames.isEmpty()) return Double.NaN;
        double[] sorted = frames.stream().mapToDouble(Frame::ms).sorted().toArray();
        int rank = (int) Math.ceil(percent / 100.0 * sorted.length);
        return sorted[Math.max(rank, 1) - 1];
    }

    private void add(JsonObject event) {
        String name = text(event, EVENT);
        if (name == null) throw new IllegalArgumentException("no event name");
        Event kind = Event.of(name);
        if (kind == null) return; // an event of a newer host: the page shows what it knows
        switch (kind) {
            case LOG -> log.add(new LogRecord(number(event, FRAME), number(event, PRIORITY),
                    letter(text(event, LETTER)), text(event, TAG), text(event, TEXT)));
            case GL_ERROR -> glErrors.add(new GlError(number(event, FRAME), text(event, CALL),
                    text(event, CODE), text(event, NAME)));
            case FRAME -> frames.add(frame(event));
            case RESIZE -> marks.add(new Mark(number(event, FRAME), Event.RESIZE,
                    number(event, WIDTH) + "x" + number(event, HEIGHT), null));
            case LIFECYCLE -> marks.add(new Mark(number(event, FRAME), Event.LIFECYCLE, lifecycleWhat(event),
                    lifecycleProblem(event)));
            case PNG -> pngs.add(new Png(number(event, FRAME), located(text(event, FILE))));
            case REJECTED_FRAME -> rejected.add(new Rejected(number(event, FRAME),
                    located(text(event, OBSERVED)), located(text(event, EXPECTED)),
                    located(text(event, DIFFERENCE))));
            case SUMMARY -> summary = new Summary(verdict(event), text(event, REASON),
                    optionalInt(event, FRAMES), optionalDouble(event, FRAMES_PER_SECOND),
                    optionalDouble(event, P50_MS), optionalDouble(event, P95_MS), optionalDouble(event, P99_MS),
                    optionalInt(event, GL_ERRORS));
            case SETUP -> {} // a report's first line, read before the rest
        }
    }

    private static Frame frame(JsonObject event) {
        List<Failure> failures = new ArrayList<>();
        JsonElement list = event.get(MISMATCHES);
        if (list != null && list.isJsonArray()) {
            for (JsonElement e : list.getAsJsonArray()) {
                JsonObject m = e.getAsJsonObject();
                failures.add(new Failure(text(m, PROBE), number(m, X), number(m, Y), text(m, EXPECTED),
                        text(m, OBSERVED)));
            }
        }
        JsonElement ms = event.get(MS);
        return new Frame(number(event, FRAME), ms == null || ms.isJsonNull() ? 0 : ms.getAsDouble(),
                verdict(event), failures);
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
