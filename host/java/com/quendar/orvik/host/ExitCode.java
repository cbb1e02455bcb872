package com.quendar.orvik.host;

/** What the host's exit status says. */
final class ExitCode {
    static final int OK = 0;
    /** The oracle rejected a frame, the log received GL errors, or the renderer guard failed. */
    static final int FAILED = 1;
    static final int USAGE = 2;
    /** EGL or GL could not be set up, or a library could not be loaded. */
    static final int SETUP = 3;

    private ExitCode() {}
}
