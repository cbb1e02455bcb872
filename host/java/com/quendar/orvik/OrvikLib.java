package com.quendar.orvik;

/**
 * The test renderer in liborvikjni.so. Both methods need an OpenGL ES 2.0
 * context current on the calling thread, and must not run at the same time.
 */
public final class OrvikLib {
    static {
        NativeLibrary.load("orvikjni");
    }

    private OrvikLib() {}

    /** Logs the GL strings, builds the scene's program and sets the viewport. */
    public static native void init(int width, int height);

    /** Renders one frame: the next grey and the green triangle. */
    public static native void step();
}
