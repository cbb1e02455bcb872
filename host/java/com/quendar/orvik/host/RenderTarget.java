package com.quendar.orvik.host;

/**
 * The surface frames are drawn to, with its EGL context current on the thread
 * that opened it; every call comes from that thread.
 */
interface RenderTarget extends AutoCloseable {
    /** For the first line of the run, e.g. "pbuffer 480x800 on EGL's surfaceless platform". */
    String describe();

    ConfigSizes config();

    String eglVendor();

    String eglVersion();

    /** Hands the finished frame over; returns once the frame may be reused. */
    void present();

    @Override
    void close();
}
