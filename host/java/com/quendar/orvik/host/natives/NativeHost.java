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
    public static final int EGL_VENDOR = 0x3053;
    public static final int EGL_VERSION = 0x3054;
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
     * past the config's EGL_MAX_PBUFFER_WIDTH or _HEIGHT throws {@link SizeLimitException}.
     */
    public static native long openHeadless(int width, int height);

    public static native void present(long session);

    public static native void close(long session);

    /** Red, green, blue, alpha, depth and stencil bits of the session's config. */
    public static native int[] configSizes(long session);

    /** eglQueryString's answer as bytes, or null. */
    public static native byte[] eglString(long session, int name);

    /** glGetString's answer as bytes, or null. */
    static native byte[] glString(int name);

    /** GL_MAX_VIEWPORT_DIMS: the widest and tallest viewport the GL draws; a larger one it clamps. */
    public static native int[] maxViewportDims();

    public static native void finish();

    /** glReadPixels as RGBA bytes, bottom row first, into a direct buffer of at least width * height * 4 bytes. */
    public static native void readPixels(int x, int y, int width, int height, ByteBuffer rgba);

    /**
     * Routes every platform-log record to the listener instead of stderr; null
     * restores stderr. Change it only while no other thread logs.
     */
    public static native void setLogListener(LogListener listener);
}
