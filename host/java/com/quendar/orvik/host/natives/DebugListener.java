package com.quendar.orvik.host.natives;

/** Receives the driver's KHR_debug messages (--gl-debug), as they are drained between frames. */
public interface DebugListener {
    /** The codes as KHR_debug gives them (id unsigned); the text is the driver's bytes as given. */
    void message(int source, int type, int id, int severity, byte[] text);
}
