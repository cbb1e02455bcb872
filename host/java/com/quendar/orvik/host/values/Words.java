package com.quendar.orvik.host.values;

/** Counts as a person reads them: "1 frame", "0 frames", "2 GL errors". */
public final class Words {
    private Words() {}

    /** The count and its noun, which takes an s for any count but one; every noun the host counts does. */
    public static String count(long n, String noun) {
        return n + " " + (n == 1 ? noun : noun + "s");
    }
}
