package com.quendar.orvik.host.oracle;

/** How --verify reads the probes off the frames: the word the report writes, and what the summary says. */
public enum ReadPlan {
    BAND("band", "the rows around the triangle's base in one read before each frame was presented (the apex is not"
            + " probed)");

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
}
