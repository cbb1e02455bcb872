package com.quendar.orvik.host.oracle;

/**
 * How --verify reads the probes off the frames: the rows around the
 * triangle's base in one read, in one of the two orders an ES 2.0 GL may
 * read. Each has the word the report writes and what the summary says.
 */
public enum ReadPlan {
    /** As the GL stores them, where it offers BGRA: zink converts RGBA with a blit. */
    BAND_BGRA("band-bgra", true),
    /** As RGBA, which every GL reads. */
    BAND_RGBA("band-rgba", false);

    private final String word;
    private final boolean bgra;

    ReadPlan(String word, boolean bgra) {
        this.word = word;
        this.bgra = bgra;
    }

    public String word() {
        return word;
    }

    boolean bgra() {
        return bgra;
    }

    /** The order the summary names. */
    String order() {
        return bgra ? "BGRA" : "RGBA";
    }
}
