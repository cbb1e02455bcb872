package com.quendar.orvik.host.run;

import com.quendar.orvik.host.values.Size;
import com.quendar.orvik.host.natives.NativeHost;
import com.quendar.orvik.host.oracle.FrameImage;
import com.quendar.orvik.host.oracle.Mismatch;
import com.quendar.orvik.host.oracle.Oracle;
import com.quendar.orvik.host.oracle.Probe;
import com.quendar.orvik.host.oracle.ProbeReads;
import java.util.List;

/**
 * --verify: each frame, before it is presented, against the oracle for the
 * size init was last given, or the reason it cannot be checked.
 */
final class FrameVerifier {
    private final RenderTarget target;
    private final ProbeReads reads = new ProbeReads();
    private final int[] maxViewport;
    private final Runnable whileDrawn;
    private Oracle oracle; // null when init's size is too small to probe

    /** What a frame's check found; uncheckedWhy is null for a frame that was checked. */
    record Check(String uncheckedWhy, List<Mismatch> mismatches) {
        static final Check NONE = new Check(null, List.of());

        boolean unchecked() {
            return uncheckedWhy != null;
        }
    }

    /** whileDrawn: work for the main thread while the GL draws a frame that is to be read. */
    FrameVerifier(RenderTarget target, Oracle oracle, Runnable whileDrawn) {
        this.target = target;
        this.whileDrawn = whileDrawn;
        this.maxViewport = NativeHost.maxViewportDims();
        this.oracle = oracle;
    }

    Oracle oracle() {
        return oracle;
    }

    /** How the probes are read off the frames. */
    ProbeReads reads() {
        return reads;
    }

    /** init has been called with this size. */
    void initialised(Size size) {
        reads.initialised();
        oracle = probeable(size) ? new Oracle(size.width(), size.height(), target.config()) : null;
    }

    /**
     * The host's frame n, the renderer's frame rendererFrame (a pause moves
     * the host's count on alone), drawn for init's size on a surface of this
     * size; image is the whole frame when it was read back already.
     */
    Check check(int frame, int rendererFrame, Size drawn, Size size, FrameImage image) {
        // The GL clamps the viewport there: the frame is drawn at another size than the surface's.
        if (size.width() > maxViewport[0] || size.height() > maxViewport[1]) {
            return new Check(size + " is past this GL's viewport of at most " + maxViewport[0] + "x" + maxViewport[1]
                    + " (GL_MAX_VIEWPORT_DIMS)", List.of());
        }
        if (!size.equals(drawn)) return new Check("drawn for " + drawn + " on a surface of " + size, List.of());
        if (oracle == null) return new Check(size + " is too small to probe", List.of());
        if (image == null) {
            // Work done here, and not between the frames, keeps the GL's
            // threads from waiting idle. Only a read waits for the frame: a
            // glFinish right after a glFlush has zink return before it is drawn.
            NativeHost.flush();
            whileDrawn.run();
        }
        List<Mismatch> mismatches = atFrame(frame,
                reads.check(oracle, rendererFrame, image));
        // A resize within the frame leaves no one size to check it at.
        if (!size.equals(target.size())) return new Check("the surface was resized while it was drawn", List.of());
        return new Check(null, mismatches);
    }

    // The oracle knows the renderer's frames; the host names its own.
    private static List<Mismatch> atFrame(int frame, List<Mismatch> mismatches) {
        if (mismatches.isEmpty()) return mismatches; // the frame that passes, each frame: nothing to make
        return mismatches.stream().map(m -> new Mismatch(frame, m.probe(), m.expected(), m.observed(), m.tolerance()))
                .toList();
    }

    private static boolean probeable(Size size) {
        try {
            Probe.forFrame(size.width(), size.height());
            return true;
        } catch (IllegalArgumentException tooSmall) {
            return false;
        }
    }
}
