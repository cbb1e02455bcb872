package com.quendar.orvik.host.natives;

import com.quendar.orvik.NativeLibrary;

/**
 * The headless display, config and context, made ready on a thread of their
 * own while the command line is parsed: the GL's libraries, its compiler and
 * its driver are most of a short run's start. A run that draws headless here
 * starts it, with fd 1 kept off native writes first. It is waited for before
 * the run opens its display, and before the JVM exits, which a GL still
 * starting on another thread could crash.
 */
public final class DisplayAhead {
    private static Thread thread;

    private DisplayAhead() {}

    /** debug: the context is to be a debug one, as the arguments seem to ask (--gl-debug). */
    public static synchronized void start(boolean debug) {
        if (thread != null) return;
        // Not a lambda: the first one met sets up the JVM's machinery for them,
        // which another thread does meanwhile.
        thread = new Thread("orvik-display") {
            @Override
            public void run() {
                // A library that cannot be loaded is told where the run loads it:
                // a class whose initialiser failed here would say less there.
                try {
                    NativeLibrary.load("orvikhost");
                } catch (Throwable e) {
                    return;
                }
                StandardOutput.keepOffNativeWrites();
                NativeHost.prepareHeadless(debug);
            }
        };
        thread.setDaemon(true);
        thread.start();
    }

    /** Waits for the display, up to this long (0: as long as it takes); false when it is still starting. */
    public static boolean await(long millis) {
        Thread started;
        synchronized (DisplayAhead.class) {
            started = thread;
        }
        if (started == null) return true;
        try {
            started.join(millis);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
        return !started.isAlive();
    }
}
