package com.quendar.orvik.host;

import java.nio.file.Path;
import java.util.Set;

/** What one run is asked to do; pngEvery 0 and an empty pngFrames ask for no PNG. */
record RunOptions(Size size, int frames, Path out, int pngEvery, Set<Integer> pngFrames, boolean verify,
        String expectRenderer, Path report, boolean quiet) {
    boolean wantsPng(int frame) {
        return pngEvery > 0 && frame % pngEvery == 0 || pngFrames.contains(frame);
    }

    boolean wantsAnyPng() {
        return pngEvery > 0 && pngEvery <= frames || !pngFrames.isEmpty();
    }

    /** "frame-0042", padded so that the files sort in frame order. */
    String frameName(int frame) {
        int digits = Math.max(4, Integer.toString(frames).length());
        return String.format("frame-%0" + digits + "d", frame);
    }
}
