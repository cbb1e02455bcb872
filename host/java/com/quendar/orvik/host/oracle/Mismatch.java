package com.quendar.orvik.host.oracle;

/** A probe that frame n failed: what it should have shown and what it showed. */
public record Mismatch(int frame, Probe probe, int expected, int observed, String tolerance) {
    public String describe() {
        return "frame " + frame + ", " + probe.name() + " at (" + probe.x() + ", " + probe.y() + "): expected "
                + Argb.format(expected) + " observed " + Argb.format(observed) + ", tolerance " + tolerance;
    }
}
