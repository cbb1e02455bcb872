package com.quendar.orvik.host.values;

/**
 * The calls a run's thread makes into EGL, the renderer and the GL, each of
 * which a driver can hang or die in: what a timeout or a crash names.
 */
public enum Call {
    SETUP("EGL's set-up"),
    INIT("init"),
    STEP("step"),
    READ("the read"),
    SWAP("eglSwapBuffers"),
    LIFECYCLE("a --lifecycle event"),
    TEARDOWN("EGL's teardown");

    private final String label;

    Call(String label) {
        this.label = label;
    }

    /** As a message names it: "init", "eglSwapBuffers". */
    public String label() {
        return label;
    }
}
