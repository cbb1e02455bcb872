package com.quendar.orvik.bench;

import com.quendar.orvik.OrvikLib;

/**
 * The native loop's frames, each read an eighth of the rows as --reads bands
 * reads them, driven from Java one native call at a time, as the host drives
 * them, and nothing else: what the JVM and its JNI crossings cost a frame,
 * apart from the host's own work.
 * Usage: JvmLoop [--size WxH], run with -Xrs; SIGTERM ends it after the
 * frame being drawn, with exit 0; exit 2 usage, 3 EGL.
 */
public final class JvmLoop {
    static {
        System.loadLibrary("orvikjvmloop");
    }

    private JvmLoop() {}

    static native boolean open(int width, int height);

    static native boolean stopAsked();

    static native void flush();

    static native void readEighth();

    static native boolean swap();

    public static void main(String[] args) {
        int width = 480;
        int height = 800;
        if (args.length == 2 && args[0].equals("--size") && args[1].matches("[0-9]+x[0-9]+")) {
            String[] sides = args[1].split("x");
            width = Integer.parseInt(sides[0]);
            height = Integer.parseInt(sides[1]);
        } else if (args.length != 0) {
            System.err.println("usage: JvmLoop [--size WxH]");
            System.exit(2);
        }
        if (!open(width, height)) System.exit(3);
        OrvikLib.init(width, height);
        // A frame is a call of its own, compiled after some thousands, as the host's is.
        while (!stopAsked()) {
            if (!frame()) System.exit(3);
        }
        System.exit(0);
    }

    private static boolean frame() {
        OrvikLib.step();
        flush();
        readEighth();
        return swap();
    }
}
