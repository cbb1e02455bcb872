package com.quendar.orvik.host.output;

import java.io.BufferedWriter;
import java.io.Closeable;
import java.io.IOException;
import java.io.UncheckedIOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;

/** The run's JSON-lines record (--report): one event per line, in the order they happened. */
public final class Report implements Closeable {
    private final BufferedWriter out; // null: no report asked for
    private final Path file;

    private Report(BufferedWriter out, Path file) {
        this.out = out;
        this.file = file;
    }

    /** No report for a null file; the file's folder is made if need be, as --out is. */
    public static Report open(Path file) throws IOException {
        if (file == null) return new Report(null, null);
        Files.createDirectories(file.toAbsolutePath().getParent());
        return new Report(Files.newBufferedWriter(file, StandardCharsets.UTF_8), file);
    }

    public void write(Json event) {
        if (out == null) return;
        try {
            out.write(event.toString());
            out.write('\n');
        } catch (IOException e) {
            throw new UncheckedIOException("cannot write the report " + file, e);
        }
    }

    @Override
    public void close() throws IOException {
        if (out != null) out.close();
    }
}
