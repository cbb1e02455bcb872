package com.quendar.orvik.host.schema;

/** What a line records, named by its first field, "event". */
public enum Event {
    SETUP("setup", ReportEvent.Setup.class), LOG("log", ReportEvent.Log.class),
    GL_ERROR("gl_error", ReportEvent.GlError.class), GL_DEBUG("gl_debug", ReportEvent.GlDebug.class), FRAME("frame", ReportEvent.Frame.class),
    PNG("png", ReportEvent.Png.class), REJECTED_FRAME("rejected_frame", ReportEvent.RejectedFrame.class),
    RESIZE("resize", ReportEvent.Resize.class), LIFECYCLE("lifecycle", ReportEvent.Lifecycle.class),
    SUMMARY("summary", ReportEvent.Summary.class);

    /** Every line's first field. */
    public static final String FIELD = "event";

    private final String word;
    private final Class<? extends ReportEvent> type;

    Event(String word, Class<? extends ReportEvent> type) {
        this.word = word;
        this.type = type;
    }

    public String word() {
        return word;
    }

    public Class<? extends ReportEvent> type() {
        return type;
    }

    /** The event of a name, or null for one of a newer host. */
    public static Event of(String word) {
        for (Event e : values()) {
            if (e.word.equals(word)) return e;
        }
        return null;
    }

    /** The event a record is the line of. */
    public static Event of(ReportEvent line) {
        for (Event e : values()) {
            if (e.type == line.getClass()) return e;
        }
        throw new IllegalArgumentException(line.getClass() + " is no event of the report");
    }
}
