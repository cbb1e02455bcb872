package com.quendar.orvik.host.output;

/**
 * The names in the run's JSON-lines record: each event's and each field's,
 * for Report, which writes them, and the report package, which reads them.
 * A field's name is the same in every event that has it.
 */
public final class ReportFormat {
    private ReportFormat() {}

    /** What a line records, named by its EVENT field. */
    public enum Event {
        SETUP("setup"), LOG("log"), GL_ERROR("gl_error"), FRAME("frame"), PNG("png"),
        REJECTED_FRAME("rejected_frame"), RESIZE("resize"), LIFECYCLE("lifecycle"), SUMMARY("summary");

        private final String word;

        Event(String word) {
            this.word = word;
        }

        public String word() {
            return word;
        }

        /** The event of a name, or null for one of a newer host. */
        public static Event of(String word) {
            for (Event e : values()) {
                if (e.word.equals(word)) return e;
            }
            return null;
        }
    }

    /** Every line's first field. */
    public static final String EVENT = "event";

    // setup
    public static final String STACK = "stack";
    public static final String SURFACE = "surface";
    public static final String WIDTH = "width";
    public static final String HEIGHT = "height";
    public static final String FRAMES = "frames";
    public static final String VERIFY = "verify";
    public static final String EXPECT_RENDERER = "expect_renderer";
    public static final String COMMAND = "command";
    public static final String EGL = "egl";
    public static final String CONFIG = "config";
    public static final String GL = "gl";
    public static final String VENDOR = "vendor";
    public static final String VERSION = "version";
    public static final String RENDERER = "renderer";
    public static final String EXTENSIONS = "extensions";
    public static final String RED = "red";
    public static final String GREEN = "green";
    public static final String BLUE = "blue";
    public static final String ALPHA = "alpha";
    public static final String DEPTH = "depth";
    public static final String STENCIL = "stencil";

    // log and gl_error
    public static final String FRAME = "frame";
    public static final String PRIORITY = "priority";
    public static final String LETTER = "letter";
    public static final String TAG = "tag";
    public static final String TEXT = "text";
    public static final String CALL = "call";
    public static final String CODE = "code";
    public static final String NAME = "name";

    // frame, png and rejected_frame
    public static final String MS = "ms";
    public static final String VERDICT = "verdict";
    public static final String REASON = "reason";
    public static final String GREY = "grey";
    /** Pixels read and checked of a frame. */
    public static final String CHECKED = "checked";
    /** What was wrong in a rejected frame: WRONG_PIXELS in REGIONS, the largest region and its first pixel. */
    public static final String WRONG = "wrong";
    public static final String WRONG_PIXELS = "pixels";
    public static final String REGIONS = "regions";
    public static final String REGION = "region";
    public static final String LEFT = "left";
    public static final String TOP = "top";
    public static final String RIGHT = "right";
    public static final String BOTTOM = "bottom";
    public static final String REGION_PIXELS = "region_pixels";
    public static final String X = "x";
    public static final String Y = "y";
    public static final String EXPECTED = "expected";
    public static final String OBSERVED = "observed";
    public static final String DIFFERENCE = "difference";
    public static final String FILE = "file";

    /*
     * The line of a frame with nothing to list, nearly every line of a
     * report: Report builds it from these pieces and RunReport reads it from
     * its bytes by them. Between them: the frame, ms, the verdict's word, then
     * either FRAME_LINE_END or the grey, FRAME_LINE_CHECKED, the pixels checked
     * and FRAME_LINE_CHECKED_END.
     */
    public static final String FRAME_LINE_START = "{\"" + EVENT + "\":\"" + Event.FRAME.word() + "\",\"" + FRAME + "\":";
    public static final String FRAME_LINE_MS = ",\"" + MS + "\":";
    public static final String FRAME_LINE_VERDICT = ",\"" + VERDICT + "\":\"";
    public static final String FRAME_LINE_END = "\"}";
    public static final String FRAME_LINE_GREY = "\",\"" + GREY + "\":";
    public static final String FRAME_LINE_CHECKED = ",\"" + CHECKED + "\":";
    public static final String FRAME_LINE_CHECKED_END = "}";

    // lifecycle
    public static final String KIND = "kind";
    public static final String POSITION = "position";
    public static final String DELETED_PROGRAM = "deleted_program";
    public static final String PROGRAMS = "programs";
    public static final String SHADERS = "shaders";
    public static final String RSS_KB = "rss_kb";

    // summary
    public static final String SECONDS = "seconds";
    public static final String FRAMES_PER_SECOND = "frames_per_second";
    public static final String P50_MS = "p50_ms";
    public static final String P95_MS = "p95_ms";
    public static final String P99_MS = "p99_ms";
    public static final String CPU_MS_PER_FRAME = "cpu_ms_per_frame";
    /** The summary's expected verdict (--expect) is EXPECTED, with this reason. */
    public static final String EXPECTED_REASON = "expected_reason";
    /** The summary's verdicts of the tries before the run (--retry): ["crash at frame 10"]. */
    public static final String EARLIER_TRIES = "earlier_tries";
    public static final String GL_THREAD_CPU_MS_PER_FRAME = "gl_thread_cpu_ms_per_frame";
    public static final String ERROR_RECORDS = "error_records";
    public static final String GL_ERRORS = "gl_errors";
    /** How --verify read the frames: a ReadPlan's word. */
    public static final String READS = "reads";
    public static final String LIFECYCLE = "lifecycle";
    public static final String EVENTS = "events";
    public static final String MAX_PROGRAMS = "max_programs";
    public static final String MAX_SHADERS = "max_shaders";
    public static final String FIRST_RSS_KB = "first_rss_kb";
    public static final String LAST_RSS_KB = "last_rss_kb";
    public static final String CYCLES = "cycles";
    public static final String CYCLE_MS = "cycle_ms";
    public static final String KB_PER_CYCLE = "kb_per_cycle";
}
