package com.quendar.orvik.host.natives;

import com.quendar.orvik.NativeLibrary;
import java.nio.ByteBuffer;
import java.nio.charset.StandardCharsets;

/**
 * What Java cannot do itself, in liborvikhost.so: EGL, reading pixels back and
 * receiving platform-log records. GL calls act on the context current on the
 * calling thread; EGL and GL failures throw {@link GraphicsException}.
 */
public final class NativeHost {
    // The EGL and GL names the host asks for, by their values in the headers;
    // the natives check each against the header at build time.
    public static final int EGL_VENDOR = 0x3053;
    public static final int EGL_VERSION = 0x3054;
    /** The values of one config in the natives' rows of configs (EglConfig). */
    public static final int CONFIG_ROW_LENGTH = 13;
    static final int GL_VENDOR = 0x1F00;
    static final int GL_RENDERER = 0x1F01;
    static final int GL_VERSION = 0x1F02;
    static final int GL_EXTENSIONS = 0x1F03;

    static {
        NativeLibrary.load("orvikhost");
    }

    private NativeHost() {}

    /** The strings below come as bytes: the GL and the log promise no particular encoding. */
    public static String text(byte[] bytes) {
        return bytes == null ? null : new String(bytes, StandardCharsets.UTF_8);
    }

    /**
     * Surfaceless EGL display, a pbuffer of this size, current on this thread; returns its handle. A size
     * past the config's EGL_MAX_PBUFFER_WIDTH or _HEIGHT throws {@link SizeLimitException}. config: the
     * sizes of ConfigName.sizes() the config must have exactly, or null for the default one; a display
     * without it throws {@link ConfigMissingException}. debug asks for a debug context (--gl-debug), as
     * every opener's debug does.
     */
    public static native long openHeadless(int width, int height, int[] config, boolean debug);

    /** Every config of the surfaceless display, CONFIG_ROW_LENGTH values each (EglConfig.of). */
    public static native int[] headlessConfigRows();

    /**
     * Makes ready on this thread what openHeadless then needs no size for:
     * the display, its config and a context. Its failures are openHeadless's to tell.
     */
    static native void prepareHeadless(boolean debug);

    // The session natives below take a session of either kind: this one's, or NativeWindow.open's.

    /** eglSwapBuffers: shows the frame; a window's is paced by the display when its swap interval is 1. */
    public static native void present(long session);

    /** The surface's width and height now; a window's follows the window. */
    public static native int[] surfaceSize(long session);

    /** Releases EGL, and then a window's X connection. */
    public static native void close(long session);

    /** Red, green, blue, alpha, depth and stencil bits of the session's config, and its samples. */
    public static native int[] configSizes(long session);

    /** EGL_MAX_PBUFFER_WIDTH and _HEIGHT of the session's config: the largest pbuffer it makes. */
    public static native int[] maxPbufferSize(long session);

    /** eglQueryString's answer as bytes, or null. */
    public static native byte[] eglString(long session, int name);

    /** glGetString's answer as bytes, or null. */
    static native byte[] glString(int name);

    /** GL_MAX_VIEWPORT_DIMS: the widest and tallest viewport the GL draws; a larger one it clamps. */
    public static native int[] maxViewportDims();

    /** GL_SUBPIXEL_BITS: the bits of the grid the GL snaps vertices to within a pixel (0 if it says none). */
    public static native int subpixelBits();

    /** "GL_INVALID_VALUE" for 0x501; null for a code GL ES 2.0 does not define. */
    public static native String glErrorName(int code);

    public static native void finish();

    /** glInsertEventMarkerEXT with this text (ASCII), where the GL or a tracer offers it; false where neither does. */
    public static native boolean insertEventMarker(byte[] text);

    /** CPU time of the whole process so far, every thread's, in ns; -1 when the system cannot say. */
    public static native long processCpuNanos();

    /** CPU time of the calling thread so far, in ns; -1 when the system cannot say. */
    public static native long threadCpuNanos();

    /** Whether the GL reads the current framebuffer as BGRA bytes too (GL_IMPLEMENTATION_COLOR_READ_FORMAT). */
    public static native boolean readsBgra();

    /**
     * glReadPixels as RGBA bytes, or BGRA where {@link #readsBgra()} allows, bottom row first, into a direct
     * buffer of at least width * height * 4 bytes.
     */
    public static native void readPixels(int x, int y, int width, int height, boolean bgra, ByteBuffer pixels);

    /**
     * The wrong pixels of a region read back: rows top to top + rows - 1 of a frame, width pixels from column
     * left, as read (bottom row first, in RGBA or BGRA bytes). spans holds four columns for each row of the frame:
     * the first and last pixel that may be green, and the first and last that must be (none where first is past
     * last); the others must be grey. Each channel may be off by tolerance's, packed as 0xAARRGGBB like grey and
     * green. blendTolerance, when given (blue, green, red, alpha), lets a pixel that may be green show any blend
     * of grey and green instead, each channel within its own of one blend of them all. mask, when given, gets 1
     * for each wrong pixel, top row first; edges, when given, gets the pixels read that may be green but need
     * not be, and how many of them showed a blend that is neither colour.
     */
    public static native int wrongPixels(ByteBuffer pixels, int left, int top, int width, int rows, int[] spans,
            int grey, int green, int tolerance, float[] blendTolerance, boolean bgra, byte[] mask, int[] edges);

    /** The letter the platform log writes a record of this priority with, as in "I/tag: text". */
    public static native char priorityLetter(int priority);

    /**
     * Routes every platform-log record to the listener instead of stderr; null
     * restores stderr. Change it only while no other thread logs.
     */
    public static native void setLogListener(LogListener listener);

    /**
     * The session's surface goes and a new one takes its place, the context kept current on it: a pbuffer of
     * this size, or a window's surface at the window's size (width and height unused). A size past the
     * config's pbuffers throws {@link SizeLimitException}.
     */
    public static native void replaceSurface(long session, int width, int height);

    /** Destroys the session's context and surface, as the platform does when it loses them; a window stays. */
    public static native void releaseContext(long session);

    /** A new context and surface on the session's display and config, current on this thread; sizes as above. */
    public static native void restoreContext(long session, int width, int height);

    /** What {@link #keepContext} kept the context current on: no surface (EGL_KHR_surfaceless_context). */
    public static final int HELD_SURFACELESS = 0;
    /** What {@link #keepContext} kept the context current on: a 1x1 pbuffer of the session's config. */
    public static final int HELD_PBUFFER_1X1 = 1;

    /**
     * The session's surface goes and its context stays, current on this thread without it; returns what holds
     * it, HELD_SURFACELESS or HELD_PBUFFER_1X1. replaceSurface gives the same context a surface again.
     */
    public static native int keepContext(long session);

    /** glIsProgram in the current context. */
    public static native boolean isProgram(int name);

    /**
     * With the session's context current: KHR_debug's output on, synchronous, into the session's queue, and
     * again in each context restoreContext makes. Null when the context is a debug one; otherwise what falls
     * short, in one line (the messages the GL still gives are queued all the same).
     */
    public static native String startDebugOutput(long session);

    /**
     * Hands the listener every driver message queued since the last call, in order, on this thread; returns
     * how many were dropped meanwhile for a queue that was full. What the listener throws ends the drain.
     */
    public static native int takeDebugMessages(long session, DebugListener listener);

    /** The renderer's gProgram: the handle of the program its last init built, 0 before any or after a failure. */
    public static native int libraryProgram();

    /** Deletes a program of the current context at once (it is made not current first). */
    public static native void deleteProgram(int program);

    /** The programs and shaders alive in the current context among the names 1 to highest. */
    public static native int[] liveObjects(int highest);
}
