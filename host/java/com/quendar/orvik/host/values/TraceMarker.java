package com.quendar.orvik.host.values;

import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * The markers a traced run puts into its trace (glInsertEventMarkerEXT), by
 * which a replay knows the trace for orvik's and whole: one before init
 * with the size, one after the last frame with their count. A trace without
 * the first is another program's; one without the last is cut, or of a run
 * that died.
 */
public final class TraceMarker {
    private TraceMarker() {}

    /** Set, to the trace being written, in the run the tracer records. */
    public static final String VARIABLE = "ORVIK_TRACE";

    private static final String START = "orvik trace 1: ";
    private static final String END = "orvik trace end: ";
    private static final Pattern START_TEXT = Pattern.compile(Pattern.quote(START) + "(\\d+x\\d+)");
    private static final Pattern END_TEXT = Pattern.compile(Pattern.quote(END) + "(\\d{1,9}) frames");

    public static String start(Size size) {
        return START + size;
    }

    public static String end(int frames) {
        return END + frames + " frames";
    }

    /** The size a start marker names, or null when the text is none. */
    public static Size startSize(String text) {
        Matcher m = START_TEXT.matcher(text);
        if (!m.matches()) return null;
        try {
            return Size.parse(m.group(1));
        } catch (IllegalArgumentException e) {
            return null;
        }
    }

    /** The frames an end marker counts, or -1 when the text is none. */
    public static int endFrames(String text) {
        Matcher m = END_TEXT.matcher(text);
        return m.matches() ? Integer.parseInt(m.group(1)) : -1;
    }

    /** Whether this process is the run a tracer records. */
    public static boolean recording() {
        return System.getenv(VARIABLE) != null;
    }
}
