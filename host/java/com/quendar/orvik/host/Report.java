package com.quendar.orvik.host;

import java.io.BufferedWriter;
import java.io.Closeable;
import java.io.IOException;
import java.io.UncheckedIOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;

/** The run's JSON-lines record (--report): one event per line, in the order they happened. */
final class Report implements Closeable {
    private final BufferedWriter out; // null: no report asked for
    private final Path file;

    private Report(BufferedWriter out, Path file) {
        this.out = out;
        this.file = file;
    }

    static Report open(Path file) throws IOException {
        return new Report(file == null ? null : Files.newBufferedWriter(file, StandardCharsets.UTF_8), file);
    }

    void write(Json event) {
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
