package com.quendar.orvik.host.report;

import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

/** The first of a run's log records, GL errors, marks, PNGs and rejected images, and how many of each. */
final class KeptEvents {
    private static final int LOG_CHARS = 4 << 20;
    /** GL errors are counted by call and code; past this many pairs only the total grows. */
    private static final int GL_ERROR_KINDS = 1_000;

    private final Path file;
    final List<RunReport.LogRecord> log = new ArrayList<>();
    long logCount;
    private long logChars;
    final List<RunReport.LogRecord> errorRecords = new ArrayList<>();
    long errorCount;
    final Map<String, RunReport.GlErrors> glErrors = new LinkedHashMap<>();
    long glErrorCount;
    final List<RunReport.Mark> marks = new ArrayList<>();
    long markCount;
    long problemsUnkept; // lifecycle problems among the events past MARKS_KEPT
    final List<RunReport.DebugMessage> debug = new ArrayList<>();
    long debugCount;
    // The latest frame's messages, until a message of another frame: its line comes after them.
    private final List<RunReport.DebugMessage> frameDebug = new ArrayList<>();
    final Map<Integer, List<RunReport.DebugMessage>> rejectedDebug = new HashMap<>();
    final List<RunReport.Png> pngs = new ArrayList<>();
    long pngCount;
    final List<RunReport.Rejected> rejected = new ArrayList<>();
    private long rejectedImages;

    KeptEvents(Path file) {
        this.file = file;
    }

    void addLog(RunReport.LogRecord r) {
        logCount++;
        int chars = r.text() == null ? 0 : r.text().length();
        if (log.size() < RunReport.LOG_KEPT && logChars + chars <= LOG_CHARS) {
            log.add(r);
            logChars += chars;
        }
        if (r.priority() >= RunReport.LogRecord.ERROR && errorCount++ < RunReport.ERRORS_KEPT) errorRecords.add(r);
    }

    void addGlError(int frame, String call, String code, String name) {
        glErrorCount++;
        String key = call + " " + code;
        RunReport.GlErrors known = glErrors.get(key);
        if (known != null) {
            glErrors.put(key, new RunReport.GlErrors(known.call(), known.code(), known.name(), known.firstFrame(),
                    known.times() + 1));
        } else if (glErrors.size() < GL_ERROR_KINDS) {
            glErrors.put(key, new RunReport.GlErrors(call, code, name, frame, 1));
        }
    }

    void addDebug(RunReport.DebugMessage m) {
        if (debugCount++ < RunReport.DEBUG_KEPT) debug.add(m);
        if (!frameDebug.isEmpty() && frameDebug.get(0).frame() != m.frame()) frameDebug.clear();
        if (frameDebug.size() < RunReport.FRAME_DEBUG_KEPT) frameDebug.add(m);
    }

    void frameRejected(int frame) {
        if (!frameDebug.isEmpty() && frameDebug.get(0).frame() == frame) rejectedDebug.put(frame, List.copyOf(frameDebug));
    }

    void addMark(RunReport.Mark m) {
        markCount++;
        if (marks.size() < RunReport.MARKS_KEPT) marks.add(m);
        else if (m.problem() != null) problemsUnkept++;
    }

    void addPng(int frame, String written) {
        if (written == null) throw new IllegalArgumentException("no file named");
        if (pngCount++ < RunReport.PNGS_KEPT) pngs.add(new RunReport.Png(frame, located(written)));
    }

    void addRejected(int frame, String observed, String expected, String difference) {
        if (observed == null || expected == null || difference == null) {
            throw new IllegalArgumentException("no file named");
        }
        if (rejectedImages++ < RunReport.REJECTED_KEPT) {
            rejected.add(new RunReport.Rejected(frame, located(observed), located(expected), located(difference)));
        }
    }

    // As written, or beside the report when the report and its images were moved together.
    private Path located(String written) {
        if (written == null) throw new IllegalArgumentException("no file named");
        Path path = Path.of(written);
        if (Files.exists(path) || path.getFileName() == null) return path;
        Path beside = file.toAbsolutePath().resolveSibling(path.getFileName());
        return Files.exists(beside) ? beside : path;
    }
}
