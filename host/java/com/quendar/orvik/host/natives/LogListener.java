package com.quendar.orvik.host.natives;

/** Receives platform-log records, on the thread that logged them, as they are logged. */
public interface LogListener {
    /** The tag and text are the record's bytes as given (UTF-8 in practice). */
    void record(int priority, byte[] tag, byte[] text);
}
