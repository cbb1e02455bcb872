package com.quendar.orvik.host.values;

/** What the host's exit status says; --help and the README list them. */
public final class ExitCode {
    public static final int OK = 0;
    /**
     * The oracle rejected a frame, the log received GL errors or an
     * error-priority record, or the renderer guard failed.
     */
    public static final int FAILED = 1;
    public static final int USAGE = 2;
    /** EGL or GL could not be set up, or a library could not be loaded. */
    public static final int SETUP = 3;
    /**
     * An output could not be written: a PNG, the report, the standard output,
     * --html, --junit or orvik report's page.
     */
    public static final int OUTPUT = 4;
    /**
     * --window or --wayland: the window was destroyed by another client, the
     * X server or the compositor went away, or the compositor stopped calling
     * frames back.
     */
    public static final int WINDOW_LOST = 5;
    /**
     * The GL died under the run: the vtest server went away, or the driver
     * aborted or crashed in a frame.
     */
    public static final int CRASHED = 6;
    /** The watchdog ended the run: a call into the renderer or the GL did not return within --timeout. */
    public static final int TIMEOUT = 7;
    /** SIGHUP stopped the run after its frame (128 + 1), as a shell reports it. */
    public static final int HUNG_UP = 129;
    /** SIGINT stopped the run after its frame (128 + 2). */
    public static final int INTERRUPTED = 130;
    /** SIGTERM stopped the run after its frame (128 + 15). */
    public static final int TERMINATED = 143;

    private ExitCode() {}

    /** The status for a run that the signal of this number stopped. */
    public static int forSignal(int number) {
        return 128 + number;
    }
}
