package com.quendar.orvik.host.values;

import java.nio.file.Path;
import java.util.List;
import java.util.Set;

/**
 * What one run is asked to do; frames 0 runs until the target stops it,
 * pngEvery 0 and an empty pngFrames ask for no PNG, fps 0 leaves the pace to
 * the target, a null lifecycle plays no events. command is the command
 * line, for the report. stack is the GL stack --gl named, null for the GL
 * the environment selects. reportAsked is false for a report the run writes
 * only to make --html or --junit of, and removes after. fullscreen asks a
 * window's display server for the whole output.
 */
public record RunOptions(Size size, int frames, Path out, int pngEvery, Set<Integer> pngFrames, boolean verify,
        String expectRenderer, Path report, boolean quiet, int fps, List<String> command, LifecycleScript lifecycle,
        GlStack stack, boolean reportAsked, boolean fullscreen) {
    /** Whether frame n (from 1) is one of the frames to render. */
    public boolean wantsFrame(int frame) {
        return frames == 0 || frame <= frames;
    }

    public boolean wantsPng(int frame) {
        return pngEvery > 0 && frame % pngEvery == 0 || pngFrames.contains(frame);
    }

    public boolean wantsAnyPng() {
        return pngEvery > 0 && wantsFrame(pngEvery) || !pngFrames.isEmpty();
    }

    /** "frame-0042", padded so that the files sort in frame order. */
    public String frameName(int frame) {
        int digits = Math.max(4, Integer.toString(frames).length());
        return String.format("frame-%0" + digits + "d", frame);
    }
}
