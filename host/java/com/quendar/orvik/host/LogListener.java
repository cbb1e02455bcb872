package com.quendar.orvik.host;

/** Receives platform-log records, on the thread that logged them, as they are logged. */
interface LogListener {
    /** The tag and text are the record's bytes as given (UTF-8 in practice). */
    void record(int priority, byte[] tag, byte[] text);
}
