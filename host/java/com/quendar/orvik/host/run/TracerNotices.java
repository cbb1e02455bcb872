package com.quendar.orvik.host.run;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.nio.charset.StandardCharsets;
import java.util.List;

/**
 * A traced run's stderr without the tracer's own notices: the wrapper tells
 * of every process it is loaded into (the launcher's shell too), of the
 * temporary file it writes and of the client arrays it records whole, none
 * of which is the run's. Its other lines, and every byte of the run's own,
 * pass as they come, a progress line's carriage returns too.
 */
final class TracerNotices {
    private static final byte[] PREFIX = "apitrace: ".getBytes(StandardCharsets.US_ASCII);
    private static final List<String> NOTICES = List.of("loaded into ", "unloaded from ", "tracing to ",
            "attempting to read configuration file", "call will be faked due to pointer to user memory");

    private TracerNotices() {}

    /** Copies from to to on a thread of its own until from ends. */
    static Thread copy(InputStream from, OutputStream to) {
        Thread copier = new Thread("orvik-tracer-notices") {
            @Override
            public void run() {
                try {
                    filter(from, to);
                } catch (IOException e) {
                    // The run's stderr is gone; the run still ends and says its status.
                }
            }
        };
        copier.setDaemon(true);
        copier.start();
        return copier;
    }

    static void filter(InputStream from, OutputStream to) throws IOException {
        ByteArrayOutputStream held = new ByteArrayOutputStream(); // a line that may be the tracer's
        boolean lineStart = true;
        boolean holding = false;
        byte[] buffer = new byte[8192];
        for (int n; (n = from.read(buffer)) > 0; ) {
            int passFrom = 0;
            for (int i = 0; i < n; i++) {
                byte b = buffer[i];
                boolean end = b == '\n' || b == '\r';
                if (lineStart && !end) {
                    if (!holding) to.write(buffer, passFrom, i - passFrom);
                    holding = true;
                    held.reset();
                }
                lineStart = end;
                if (!holding) continue;
                held.write(b);
                byte[] line = held.toByteArray();
                if (!startsLikeTheTracer(line)) {
                    to.write(line);
                    holding = false;
                    passFrom = i + 1;
                } else if (end) {
                    if (!isNotice(line)) to.write(line);
                    holding = false;
                    passFrom = i + 1;
                }
            }
            if (!holding && passFrom < n) to.write(buffer, passFrom, n - passFrom);
            to.flush();
        }
        if (holding) to.write(held.toByteArray());
        to.flush();
    }

    // Whether the line so far is, or could still become, one of the tracer's.
    private static boolean startsLikeTheTracer(byte[] line) {
        int length = Math.min(line.length, PREFIX.length);
        for (int i = 0; i < length; i++) {
            if (line[i] != PREFIX[i]) return false;
        }
        return true;
    }

    private static boolean isNotice(byte[] line) {
        if (line.length < PREFIX.length) return false;
        String text = new String(line, StandardCharsets.UTF_8);
        for (String notice : NOTICES) {
            if (text.contains(notice)) return true;
        }
        return false;
    }
}
