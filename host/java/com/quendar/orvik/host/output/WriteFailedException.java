package com.quendar.orvik.host.output;

import java.io.IOException;
import java.nio.file.FileSystemException;

/** An output of the run could not be written; the message names it and the system's reason. */
public final class WriteFailedException extends RuntimeException {
    private static final long serialVersionUID = 1L;

    /** what: a file's path, or e.g. "the standard output". */
    public WriteFailedException(String what, IOException cause) {
        super("cannot write " + what + ": " + reason(cause), cause);
    }

    // A FileSystemException's message repeats the path; its reason is the errno text alone.
    private static String reason(IOException e) {
        if (e instanceof FileSystemException f && f.getReason() != null) return f.getReason();
        return e.getMessage() != null ? e.getMessage() : e.getClass().getSimpleName();
    }
}
