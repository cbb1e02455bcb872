package com.quendar.orvik.host.run;

import com.quendar.orvik.host.values.Size;
import com.quendar.orvik.host.values.TraceMarker;
import java.io.IOException;
import java.io.InputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * apitrace's tools as the host uses them: the tracer's EGL wrapper a run is
 * recorded through, apitrace dump to read a trace's markers, eglretrace to
 * replay it.
 */
public final class Apitrace {
    private Apitrace() {}

    /** The Debian package that brings the tracer and the replayer. */
    public static final String PACKAGE = "apitrace";
    static final String REPLAYER = "eglretrace";
    private static final String DUMP = "apitrace";
    private static final String WRAPPER = "apitrace/wrappers/egltrace.so";
    // A marker as apitrace dump writes its call, the text a C string.
    private static final Pattern MARKER = Pattern.compile("glInsertEventMarkerEXT\\([^\"]*\"((?:[^\"\\\\]|\\\\.)*)\"\\)");
    private static final String CUT = "unexpected end of file";

    /** A trace of orvik's, whole: the size it was recorded at and the frames it holds. */
    public record Recorded(Size size, int frames) {}

    /** A file that is not a whole trace of orvik's; the message says what it is. */
    public static final class NotATrace extends Exception {
        private static final long serialVersionUID = 1L;

        NotATrace(String message) {
            super(message);
        }
    }

    /** What of apitrace is missing here, for a message ("eglretrace is not on PATH"), or null when it is all here. */
    public static String missing() {
        for (String tool : List.of(DUMP, REPLAYER)) {
            if (onPath(tool) == null) return tool + " is not on PATH";
        }
        return wrapper() == null ? "the tracer's EGL wrapper (" + WRAPPER + ") is not installed" : null;
    }

    static Path onPath(String tool) {
        String path = System.getenv("PATH");
        if (path == null) return null;
        for (String folder : path.split(":")) {
            if (folder.isEmpty()) continue;
            Path candidate = Path.of(folder, tool);
            if (Files.isExecutable(candidate) && !Files.isDirectory(candidate)) return candidate;
        }
        return null;
    }

    // Beside the tools, as apitrace trace finds it: PREFIX/lib[/TRIPLET]/apitrace/wrappers.
    static Path wrapper() {
        Path tool = onPath(DUMP);
        if (tool == null) return null;
        try {
            Path lib = tool.toRealPath().getParent().resolveSibling("lib");
            if (Files.isRegularFile(lib.resolve(WRAPPER))) return lib.resolve(WRAPPER);
            try (var folders = Files.list(lib)) {
                for (Path folder : (Iterable<Path>) folders::iterator) {
                    if (Files.isRegularFile(folder.resolve(WRAPPER))) return folder.resolve(WRAPPER);
                }
            }
        } catch (IOException e) {
            return null;
        }
        return null;
    }

    /**
     * The trace read through apitrace dump, its markers alone: orvik's when
     * it starts with the marker of a recording run, whole when it ends with
     * the marker after the last frame and the dump met no early end.
     */
    public static Recorded inspect(Path trace) throws NotATrace, IOException {
        if (!Files.isRegularFile(trace)) {
            throw new NotATrace(Files.exists(trace) ? "not a file" : "no such file");
        }
        Path errors = Files.createTempFile("orvik-dump", ".txt");
        try {
            Process dump = new ProcessBuilder(onPath(DUMP).toString(), "dump", "--grep=glInsertEventMarkerEXT",
                    "--call-nos=no", "--color=never", trace.toString()).redirectError(errors.toFile()).start();
            dump.getOutputStream().close();
            List<String> markers = new ArrayList<>();
            try (InputStream out = dump.getInputStream()) {
                for (String line : new String(out.readAllBytes(), StandardCharsets.UTF_8).split("\n")) {
                    Matcher m = MARKER.matcher(line);
                    if (m.find()) markers.add(m.group(1));
                }
            }
            int exit = waitFor(dump);
            String said = Files.readString(errors, StandardCharsets.UTF_8);
            if (exit != 0) throw new NotATrace("not a trace apitrace can read (apitrace dump: exit " + exit + ")");
            // The tracer writes in compressed chunks: a cut one may lose its markers with its last chunk.
            if (said.contains(CUT)) throw new NotATrace("cut short: the trace ends in the middle of a call");
            Size size = markers.isEmpty() ? null : TraceMarker.startSize(markers.get(0));
            if (size == null) {
                throw new NotATrace("not a trace of orvik's: it holds no marker of a recording run (another"
                        + " program's trace, or no trace at all)");
            }
            int frames = TraceMarker.endFrames(markers.get(markers.size() - 1));
            if (frames < 0) throw new NotATrace("cut short: the trace ends before the run's last frame");
            return new Recorded(size, frames);
        } finally {
            Files.deleteIfExists(errors);
        }
    }

    static int waitFor(Process process) throws IOException {
        try {
            return process.waitFor();
        } catch (InterruptedException e) {
            process.destroy();
            Thread.currentThread().interrupt();
            throw new IOException("interrupted while " + process.info().command().orElse("a tool") + " ran");
        }
    }
}
