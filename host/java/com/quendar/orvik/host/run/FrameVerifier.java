package com.quendar.orvik.host.run;

import com.quendar.orvik.host.surface.RenderTarget;
import com.quendar.orvik.host.values.ReadPlan;
import com.quendar.orvik.host.values.Size;
import com.quendar.orvik.host.natives.NativeHost;
import com.quendar.orvik.host.oracle.FrameImage;
import com.quendar.orvik.host.oracle.FrameReads;
import com.quendar.orvik.host.oracle.Oracle;
import com.quendar.orvik.host.oracle.WrongPixels;

/**
 * --verify: each frame, before it is presented, against the oracle for the
 * size init was last given, or the reason it cannot be checked.
 */
final class FrameVerifier {
    private final RenderTarget target;
    private final FrameReads reads;
    private final MaxViewport maxViewport;
    private Oracle oracle;

    /**
     * What a frame's check found: uncheckedWhy is null for a frame that was
     * checked, wrong null unless it was rejected; pixels counts those read.
     */
    record Check(String uncheckedWhy, WrongPixels wrong, int pixels) {
        static final Check NONE = new Check(null, null, 0);

        boolean unchecked() {
            return uncheckedWhy != null;
        }
    }

    FrameVerifier(RenderTarget target, Size size, ReadPlan plan) {
        this.target = target;
        this.maxViewport = MaxViewport.ofGl();
        this.reads = new FrameReads(plan);
        initialised(size);
    }

    Oracle oracle() {
        return oracle;
    }

    /** How the frames are read back. */
    FrameReads reads() {
        return reads;
    }

    /** init has been called with this size, perhaps in a new context. */
    void initialised(Size size) {
        reads.initialised();
        oracle = new Oracle(size.width(), size.height(), target.config(), NativeHost.subpixelBits());
    }

    /**
     * The host's frame n, the renderer's frame rendererFrame (a pause moves
     * the host's count on alone), drawn for init's size on a surface of this
     * size; whole is the whole frame when it was read back already.
     */
    Check check(int frame, int rendererFrame, Size drawn, Size size, FrameImage whole) {
        if (!maxViewport.holds(size)) {
            return new Check(size + " is past this GL's viewport of at most " + maxViewport, null, 0);
        }
        if (!size.equals(drawn)) return new Check("drawn for " + drawn + " on a surface of " + size, null, 0);
        FrameReads.Checked checked = reads.check(oracle, rendererFrame, frame, whole);
        // A resize within the frame leaves no one size to check it at.
        if (!size.equals(target.size())) return new Check("the surface was resized while it was drawn", null, 0);
        // The oracle knows the renderer's frames; the host names its own.
        WrongPixels wrong = checked.wrong() == null ? null : checked.wrong().atFrame(frame);
        return new Check(null, wrong, checked.pixels());
    }

    /** A rejected frame, read whole: what is wrong in all of it, for the renderer's frame and the host's. */
    WrongPixels wrongInWhole(int frame, int rendererFrame, FrameImage whole) {
        WrongPixels wrong = oracle.check(rendererFrame, whole);
        return wrong == null ? null : wrong.atFrame(frame);
    }
}
