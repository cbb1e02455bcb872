package com.quendar.orvik.bench;

import com.quendar.orvik.OrvikLib;

/**
 * What a frame costs through JNI: OrvikLib.step() called from a Java loop,
 * renderFrame() called from a native loop, and an empty static native method,
 * all on the scripted no-op GL. Rounds alternate so drift hits all three alike;
 * prints the median nanoseconds per call of each as one JSON line.
 */
public final class JniBench {
    static {
        // First, so liborvikjni.so finds the scripted libGLESv2.so.2 already loaded.
        System.loadLibrary("orvikbench");
    }

    private JniBench() {}

    /** Silences the log and sets up on the scripted GL, then turns it to no-op. */
    static native void useNoopGl();

    static native void empty();

    /** renderFrame() once, through a native method of our own: the same crossing as step(). */
    static native void oneFrame();

    /** Runs renderFrame() n times in a native loop; returns the nanoseconds taken. */
    static native long nativeFrames(int n);

    private static long javaSteps(int n) {
        long start = System.nanoTime();
        for (int i = 0; i < n; i++) OrvikLib.step();
        return System.nanoTime() - start;
    }

    private static long ownFrames(int n) {
        long start = System.nanoTime();
        for (int i = 0; i < n; i++) oneFrame();
        return System.nanoTime() - start;
    }

    private static long emptyCalls(int n) {
        long start = System.nanoTime();
        for (int i = 0; i < n; i++) empty();
        return System.nanoTime() - start;
    }

    private static double median(double[] values) {
        double[] sorted = values.clone();
        java.util.Arrays.sort(sorted);
        return sorted[sorted.length / 2];
    }

    public static void main(String[] args) {
        int calls = args.length > 0 ? Integer.parseInt(args[0]) : 2_000_000;
        int rounds = args.length > 1 ? Integer.parseInt(args[1]) : 9;
        useNoopGl();
        for (int i = 0; i < 3; i++) { // warm-up: let the JIT compile both loops
            javaSteps(calls);
            emptyCalls(calls);
            ownFrames(calls);
            nativeFrames(calls);
        }
        double[] step = new double[rounds];
        double[] nothing = new double[rounds];
        double[] own = new double[rounds];
        double[] nativeLoop = new double[rounds];
        for (int r = 0; r < rounds; r++) {
            step[r] = (double) javaSteps(calls) / calls;
            nothing[r] = (double) emptyCalls(calls) / calls;
            own[r] = (double) ownFrames(calls) / calls;
            nativeLoop[r] = (double) nativeFrames(calls) / calls;
        }
        System.out.printf("{\"step_ns\": %.2f, \"empty_native_ns\": %.2f, \"own_native_frame_ns\": %.2f, "
                + "\"native_frame_ns\": %.2f}%n", median(step), median(nothing), median(own), median(nativeLoop));
    }
}
