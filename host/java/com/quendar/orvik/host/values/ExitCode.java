package com.quendar.orvik.host.values;

import java.util.List;

/**
 * What the host's exit status says. DESCRIBED is the one list of them with
 * their meaning, which --help (and so the man page) shows.
 */
public final class ExitCode {
    public static final int OK = 0;
    public static final int FAILED = 1;
    public static final int USAGE = 2;
    public static final int SETUP = 3;
    public static final int OUTPUT = 4;
    public static final int WINDOW_LOST = 5;
    public static final int CRASHED = 6;
    public static final int TIMEOUT = 7;
    /** SIGHUP stopped the run after its frame (128 + 1), as a shell reports it. */
    public static final int HUNG_UP = 129;
    /** SIGINT stopped the run after its frame (128 + 2). */
    public static final int INTERRUPTED = 130;
    /** SIGTERM stopped the run after its frame (128 + 15). */
    public static final int TERMINATED = 143;

    /** A status and what it says; {frame callback s} and {grace s} are the host's figures, filled in by its help. */
    public record Described(String code, String meaning) {}

    public static final List<Described> DESCRIBED = List.of(
            new Described(Integer.toString(OK), "all good"),
            new Described(Integer.toString(FAILED), "a frame failed verification, the log received GL errors or an"
                    + " error record (a shader that does not compile, a program that does not link),"
                    + " --expect-renderer failed, or --lifecycle left more than one program in a context"),
            new Described(Integer.toString(USAGE), "usage error, a --size or a --lifecycle size this GL cannot draw,"
                    + " or an --out or --report that cannot be made"),
            new Described(Integer.toString(SETUP), "the Java VM could not start (ORVIK_JAVA_OPTIONS, ulimit -v), EGL"
                    + " or GL could not be set up, a library could not be loaded, or a stack --gl names (or one of"
                    + " --gl all) is not installed, or cannot draw to a compositor (--wayland)"),
            new Described(Integer.toString(OUTPUT), "an output could not be written: a PNG, the report, the standard"
                    + " output, --html or --junit (the message names it and the system's reason)"),
            new Described(Integer.toString(WINDOW_LOST), "--window or --wayland: the window was destroyed by another"
                    + " client, the X server or the compositor went away, or the compositor sent no frame callback"
                    + " for {frame callback s} s (an output idle or off)"),
            new Described(Integer.toString(CRASHED), "--gl: the run died without its verdict: its vtest server went"
                    + " away, the driver aborted or crashed in a frame, or it was killed (the report ends with"
                    + " verdict crash, naming the signal; a run without --gl ends as the signal does, 134 for an"
                    + " abort)"),
            new Described(Integer.toString(TIMEOUT), "the run timed out: a call into EGL, the renderer or the GL did"
                    + " not return within --timeout (the report ends with verdict timeout)"),
            new Described(Integer.toString(INTERRUPTED), "SIGINT (Ctrl+C) stopped the run after its frame (or after"
                    + " {grace s} s, if the frame hangs); " + TERMINATED + " SIGTERM did, " + HUNG_UP + " SIGHUP"));

    private ExitCode() {}

    /** The status for a run that the signal of this number stopped. */
    public static int forSignal(int number) {
        return 128 + number;
    }
}
