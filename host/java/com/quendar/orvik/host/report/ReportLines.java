package com.quendar.orvik.host.report;

import java.io.BufferedInputStream;
import java.io.Closeable;
import java.io.EOFException;
import java.io.IOException;
import java.io.InputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.FileSystemException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.zip.GZIPInputStream;
import java.util.zip.ZipException;

/**
 * A report's lines, one at a time, as bytes in a buffer of its own, from a
 * plain or a gzip file (told apart by the gzip magic, not the name). A gzip
 * file cut short, as a killed run leaves it, ends where its data ends.
 */
final class ReportLines implements Closeable {
    /** The longest line held, in bytes; a record of ours is a few kB at most. */
    static final int MAX_LINE = 1 << 20;
    private static final int BUFFER = 1 << 16;

    private final Path file;
    private final InputStream in;
    private byte[] buffer = new byte[BUFFER];
    private int start; // of the line next() found
    private int length;
    private int end; // of the bytes read
    private int scanned; // where the search for the next newline goes on
    private boolean ended;
    private int number;
    private boolean cut;
    private boolean gzipCut;

    /** NotAReportException for a folder or a gzip header cut or corrupt; an IOException names the file. */
    ReportLines(Path file) throws IOException {
        this.file = file;
        // A folder opens and fails at its first read, in words that do not name it.
        if (Files.isDirectory(file)) throw new NotAReportException(file + " is a folder, not a report");
        InputStream bytes = new BufferedInputStream(Files.newInputStream(file), BUFFER);
        try {
            bytes.mark(2);
            boolean gzip = bytes.read() == 0x1f && bytes.read() == 0x8b;
            bytes.reset();
            in = gzip ? new GZIPInputStream(bytes, BUFFER) : bytes;
        } catch (EOFException e) {
            bytes.close();
            throw new NotAReportException(file + " is not an orvik report: it ends inside its gzip header");
        } catch (ZipException e) {
            bytes.close();
            throw new NotAReportException(file + " is not an orvik report: its gzip header is corrupt ("
                    + e.getMessage() + ")");
        } catch (IOException e) {
            bytes.close();
            throw named(e);
        }
    }

    /** Moves to the next line; false after the last. */
    boolean next() throws IOException {
        if (cut) return false; // the last line had no newline
        int from = start + length + (number > 0 && !cut ? 1 : 0);
        while (true) {
            for (int i = Math.max(from, scanned); i < end; i++) {
                if (buffer[i] == '\n') {
                    start = from;
                    length = i - from;
                    scanned = i + 1;
                    check(length);
                    number++;
                    return true;
                }
            }
            scanned = end;
            check(end - from);
            if (from > 0) {
                // The part line to the front, to read the rest after it.
                System.arraycopy(buffer, from, buffer, 0, end - from);
                end -= from;
                scanned = end;
                from = 0;
            }
            if (end == buffer.length) buffer = Arrays.copyOf(buffer, buffer.length * 2);
            if (!fill()) {
                start = 0;
                length = end;
                end = 0;
                scanned = 0;
                if (length == 0) return false;
                number++;
                cut = true;
                return true;
            }
        }
    }

    /** The line's bytes, from start() for length(), until the next call. */
    byte[] bytes() {
        return buffer;
    }

    int start() {
        return start;
    }

    int length() {
        return length;
    }

    /** The line decoded leniently: a line cut short may end inside a character. */
    String text() {
        return new String(buffer, start, length, StandardCharsets.UTF_8);
    }

    /** The line's number, from 1. */
    int number() {
        return number;
    }

    /** Whether the line ends without a newline: cut short. */
    boolean cut() {
        return cut;
    }

    /** Whether the file is gzip data that ends before the stream does, as a killed run leaves it. */
    boolean gzipCut() {
        return gzipCut;
    }

    private boolean fill() throws IOException {
        if (ended) return false;
        try {
            int n = in.read(buffer, end, buffer.length - end);
            if (n > 0) {
                end += n;
                return true;
            }
        } catch (EOFException e) {
            // A gzip stream cut short: what it held up to there is the report.
            gzipCut = true;
        } catch (ZipException e) {
            throw new NotAReportException(file + " is not an orvik report: its gzip data is corrupt after line "
                    + number + " (" + e.getMessage() + ")");
        } catch (FileSystemException e) {
            throw e;
        } catch (IOException e) {
            throw named(e);
        }
        ended = true;
        return false;
    }

    // A read's own exception (EIO, EISDIR) says what went wrong but not in which file.
    private FileSystemException named(IOException e) {
        String reason = e.getMessage() != null ? e.getMessage() : e.getClass().getSimpleName();
        FileSystemException named = new FileSystemException(file.toString(), null, reason);
        named.initCause(e);
        return named;
    }

    private void check(int bytes) {
        if (bytes > MAX_LINE) {
            throw new NotAReportException(file + " is not an orvik report: line " + (number + 1) + " is longer than "
                    + MAX_LINE / 1024 + " KiB, too long to hold");
        }
    }

    @Override
    public void close() throws IOException {
        in.close();
    }
}
