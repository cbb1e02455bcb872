package com.quendar.orvik.bench;

import com.quendar.orvik.OrvikLib;
import com.quendar.orvik.host.natives.NativeHost;

/**
 * The least a JVM host can do for one frame: the host's natives, its pbuffer
 * through NativeHost, the library's init and one step, presented, and exit.
 * Its start-up is the floor that orvik --frames 1 is timed against.
 * Usage: OneFrame, with java.library.path at the build's lib; exit 0.
 */
public final class OneFrame {
    private OneFrame() {}

    public static void main(String[] args) {
        long session = NativeHost.openHeadless(480, 800, null);
        OrvikLib.init(480, 800);
        OrvikLib.step();
        NativeHost.finish();
        NativeHost.present(session);
        NativeHost.close(session);
        System.exit(0);
    }
}
