package com.quendar.orvik.host.schema;

import com.quendar.orvik.host.values.Verdict;
import java.io.BufferedInputStream;
import java.io.IOException;
import java.io.InputStream;
import java.nio.charset.StandardCharsets;

/**
 * The line of a frame that passed or was not checked, nearly every line of a
 * report, written and read by hand: through gson each would cost its frame
 * more. What it writes is what ReportJson writes of the same Frame, byte for
 * byte; what it reads is any such line, and it leaves every other line,
 * and any that is not quite that, to ReportJson.
 */
public final class FrameLine {
    private FrameLine() {}

    private static final String START = "{\"" + Event.FIELD + "\":\"" + Event.FRAME.word() + "\",\"frame\":";
    private static final String MS = ",\"ms\":";
    private static final String VERDICT = ",\"verdict\":\"";
    private static final String END = "\"}";
    private static final String GREY = "\",\"grey\":";
    private static final String CHECKED = ",\"checked\":";
    private static final String CHECKED_END = "}";

    /** How every frame line starts, whoever wrote it. */
    public static final byte[] PREFIX = ascii(START);

    /**
     * Into line, emptied first, with its newline: a frame passed with the
     * grey cleared to and the pixels checked, or not checked.
     */
    public static StringBuilder write(StringBuilder line, int frame, double ms, boolean passed, float grey,
            int checked) {
        line.setLength(0);
        line.append(START).append(frame).append(MS).append(ms).append(VERDICT);
        if (passed) {
            // As the float the renderer keeps, not the double it widens to.
            line.append(Verdict.PASS.word()).append(GREY).append(grey).append(CHECKED).append(checked)
                    .append(CHECKED_END);
        } else {
            line.append(Verdict.UNCHECKED.word()).append(END);
        }
        return line.append('\n');
    }

    private static final byte[] MS_FIELD = ascii(MS);
    private static final byte[] VERDICT_FIELD = ascii(VERDICT);
    private static final byte[] LINE_END = ascii(END);
    private static final byte[] GREY_FIELD = ascii(GREY);
    private static final byte[] CHECKED_FIELD = ascii(CHECKED);
    private static final byte[] LINE_CHECKED_END = ascii(CHECKED_END);
    private static final Verdict[] VERDICTS = Verdict.values();
    private static final byte[][] VERDICT_WORDS = new byte[VERDICTS.length][];

    static {
        for (Verdict v : VERDICTS) VERDICT_WORDS[v.ordinal()] = ascii(v.word());
    }

    private static byte[] ascii(String s) {
        return s.getBytes(StandardCharsets.US_ASCII);
    }

    /** The frame of the line in b from start, without its newline; null when it is not such a line. */
    public static ReportEvent.Frame read(byte[] b, int start, int length) {
        return read(b, start, length, true);
    }

    /**
     * The same, the grey checked to be a number but left null without
     * withGrey, for a reader that shows no grey: parsing it slows the first
     * read of a long report.
     */
    public static ReportEvent.Frame read(byte[] b, int start, int length, boolean withGrey) {
        int end = start + length;
        int at = expect(b, start, end, PREFIX);
        if (at < 0) return null;
        int frame = 0;
        int digits = 0;
        for (; at < end && b[at] >= '0' && b[at] <= '9' && digits < 9; at++, digits++) frame = frame * 10 + b[at] - '0';
        if (digits == 0 || (at = expect(b, at, end, MS_FIELD)) < 0) return null;
        int number = at;
        at = numberEnd(b, at, end);
        if (at == number) return null;
        double ms = Double.parseDouble(new String(b, number, at - number, StandardCharsets.US_ASCII));
        if ((at = expect(b, at, end, VERDICT_FIELD)) < 0) return null;
        Verdict verdict = null;
        for (Verdict v : VERDICTS) {
            int after = expect(b, at, end, VERDICT_WORDS[v.ordinal()]);
            if (after >= 0 && after < end && b[after] == '"') {
                verdict = v;
                at = after;
                break;
            }
        }
        if (verdict == null) return null;
        if (expect(b, at, end, LINE_END) == end) return new ReportEvent.Frame(frame, ms, verdict, null, null, null, null);
        if ((at = expect(b, at, end, GREY_FIELD)) < 0) return null;
        int grey = at;
        int greyEnd = numberEnd(b, at, end);
        if (greyEnd == grey || (at = expect(b, greyEnd, end, CHECKED_FIELD)) < 0) return null;
        long checked = 0;
        int from = at;
        for (; at < end && b[at] >= '0' && b[at] <= '9' && at - from < 10; at++) checked = checked * 10 + b[at] - '0';
        if (at == from || checked > Integer.MAX_VALUE || expect(b, at, end, LINE_CHECKED_END) != end) return null;
        Float greyRead = withGrey
                ? Float.parseFloat(new String(b, grey, greyEnd - grey, StandardCharsets.US_ASCII)) : null;
        return new ReportEvent.Frame(frame, ms, verdict, null, greyRead, (int) checked, null);
    }

    /** The frame lines among the first length bytes of a report, whichever way they were written. */
    public static int count(InputStream in, long length) throws IOException {
        InputStream lines = new BufferedInputStream(in, 64 * 1024);
        int count = 0;
        int matched = 0; // bytes of PREFIX matched since the line began; -1: not a frame line
        for (long at = 0; at < length; at++) {
            int b = lines.read();
            if (b < 0) break;
            if (b == '\n') {
                matched = 0;
            } else if (matched >= 0 && matched < PREFIX.length) {
                matched = b == PREFIX[matched] ? matched + 1 : -1;
                if (matched == PREFIX.length) count++;
            }
        }
        return count;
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
}
