package com.quendar.orvik.host.values;

import java.util.Arrays;
import java.util.List;

/**
 * How --verify reads the frames back so that the reads of any FRAMES
 * consecutive frames cover every pixel: a band of an eighth of the rows each
 * frame, or the whole frame every eighth frame. Which costs a GL less
 * depends on what a read costs it: where each read waits on a round trip,
 * fewer and larger reads cost less.
 */
public enum ReadPlan {
    BANDS("bands", "a band of an eighth of the rows each frame"),
    WHOLE("whole", "the whole frame every " + ReadPlan.FRAMES + "th frame");

    /** Within this many frames every pixel is read. */
    public static final int FRAMES = 8;
    private final String word;
    private final String description;

    ReadPlan(String word, String description) {
        this.word = word;
        this.description = description;
    }

    public String word() {
        return word;
    }

    public String description() {
        return description;
    }

    /** The plan a word names, or null. */
    public static ReadPlan of(String word) {
        for (ReadPlan p : values()) {
            if (p.word.equals(word)) return p;
        }
        return null;
    }

    /**
     * The plan of a GL that gl/stacks.json does not list, a GPU's say: where
     * every read waits on a copy or a round trip, fewer and larger reads cost less.
     */
    public static final ReadPlan OTHER_GLS = WHOLE;

    /** The words, each a plan's. */
    public static List<String> wordList() {
        return Arrays.stream(values()).map(ReadPlan::word).toList();
    }

    /** The words, as --reads takes them: "bands or whole". */
    public static String words() {
        return String.join(" or ", wordList());
    }
}
