package com.quendar.orvik.host.oracle;

import java.util.List;

/**
 * Reads the probes off each finished frame. What costs a GL is the number of
 * round trips, not the bytes: zink waits on a staging copy for every read,
 * virgl on its server, so the probes lie in a band of a few rows that one
 * read brings back, for about the price of a single pixel. It is read as the
 * GL stores it: zink converts RGBA with a blit.
 */
public final class ProbeReads {
    private FrameImage band; // the band read into, kept for the next frame of its size

    /**
     * The probes frame n fails, none when it is right. An image of the frame
     * already read (for a PNG) is checked instead of reading again.
     */
    public List<Mismatch> check(Oracle oracle, int n, FrameImage alreadyRead) {
        if (alreadyRead != null) return oracle.check(n, alreadyRead);
        if (band == null || band.width() != oracle.width() || band.height() != oracle.height()) {
            band = new FrameImage(oracle.width(), oracle.height(), oracle.band());
        }
        return oracle.check(n, band.read());
    }

    /** init has been called again, perhaps in a new context: the band is made anew, its order asked again. */
    public void initialised() {
        band = null;
    }

    public ReadPlan plan() {
        return ReadPlan.BAND;
    }
}
