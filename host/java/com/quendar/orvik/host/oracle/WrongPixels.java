package com.quendar.orvik.host.oracle;

/**
 * What was wrong in a rejected frame: wrong pixels in all, in how many
 * regions (8-connected), and the largest region: its bounds, its count, and
 * its first pixel in reading order with what it should have shown
 * (expected names the colour, or both where an edge may go either way).
 */
public record WrongPixels(int frame, int wrong, int regions, Region region, int regionWrong, int x, int y,
        String expected, int observed) {
    /** The first line a person reads of it. */
    public String describe() {
        return "frame " + frame + ": " + regionWrong + (regionWrong == 1 ? " pixel" : " pixels") + " wrong in x " + region.left() + ".."
                + region.right() + ", y " + region.top() + ".." + region.bottom() + "; expected " + expected
                + ", observed " + Argb.format(observed) + " at (" + x + ", " + y + ")"
                + (regions > 1 ? "; " + wrong + " wrong in all, in " + regions + " regions" : "");
    }

    /** The same facts, for the frame named by the host rather than the renderer. */
    public WrongPixels atFrame(int hostFrame) {
        return new WrongPixels(hostFrame, wrong, regions, region, regionWrong, x, y, expected, observed);
    }
}
