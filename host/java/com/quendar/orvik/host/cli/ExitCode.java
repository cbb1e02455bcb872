package com.quendar.orvik.host.cli;

/** What the host's exit status says. */
public final class ExitCode {
    public static final int OK = 0;
    /** The oracle rejected a frame, the log received GL errors, or the renderer guard failed. */
    public static final int FAILED = 1;
    public static final int USAGE = 2;
    /** EGL or GL could not be set up, or a library could not be loaded. */
    public static final int SETUP = 3;
    /** An output asked for (--html, --junit, or orvik report's) could not be written. */
    public static final int OUTPUT = 4;

    private ExitCode() {}
}
