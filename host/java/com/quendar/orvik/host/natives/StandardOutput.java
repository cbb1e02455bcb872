package com.quendar.orvik.host.natives;

import com.quendar.orvik.NativeLibrary;

/**
 * The tool's stdout apart from fd 1. HotSpot writes its fatal error banner to
 * fd 1 whatever its flags say, and a GL that crashes the JVM must not put it
 * among the lines a caller reads the verdict from.
 */
public final class StandardOutput {
    static {
        NativeLibrary.load("orvikhost");
    }

    private static boolean kept;

    private StandardOutput() {}

    /**
     * Points fd 1 at stderr, and FileDescriptor.out, with every Java stream
     * over it, at a copy of what fd 1 was, once: again, fd 1 is stderr. False,
     * with nothing changed, when the system gives no descriptor for the copy.
     */
    public static synchronized boolean keepOffNativeWrites() {
        if (!kept) kept = pointFdOneAtStderr();
        return kept;
    }

    private static native boolean pointFdOneAtStderr();
}
