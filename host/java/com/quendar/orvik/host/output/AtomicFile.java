package com.quendar.orvik.host.output;

import java.io.BufferedOutputStream;
import java.io.IOException;
import java.io.OutputStream;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.nio.file.StandardOpenOption;

/**
 * A file written under a hidden temporary name in its folder and renamed
 * into place once whole, so that a reader never sees half of it and a run
 * ended by any signal leaves none; a write that fails takes its temporary
 * file away. The report is the one file written otherwise: line by line as
 * the run goes, so that it can be read while the run lasts.
 */
public final class AtomicFile {
    private AtomicFile() {}

    /** What goes into the file. */
    public interface Content {
        void writeTo(OutputStream out) throws IOException;
    }

    /** The name a file is written under before it is renamed to its own. */
    public static String temporaryName(String name) {
        return "." + name + "." + ProcessHandle.current().pid() + ".part";
    }

    /** Writes the file whole or not at all; its folder must be there. */
    public static void write(Path file, Content content) throws IOException {
        Path temporary = file.resolveSibling(temporaryName(file.getFileName().toString()));
        try {
            try (OutputStream out = new BufferedOutputStream(Files.newOutputStream(temporary,
                    StandardOpenOption.CREATE_NEW, StandardOpenOption.WRITE), 1 << 16)) {
                content.writeTo(out);
            }
            Files.move(temporary, file, StandardCopyOption.ATOMIC_MOVE, StandardCopyOption.REPLACE_EXISTING);
        } finally {
            Files.deleteIfExists(temporary);
        }
    }
}
