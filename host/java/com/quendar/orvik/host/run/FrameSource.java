package com.quendar.orvik.host.run;

import com.quendar.orvik.OrvikLib;
import com.quendar.orvik.host.lifecycle.ProgramKeeper;
import com.quendar.orvik.host.oracle.FrameImage;
import com.quendar.orvik.host.values.Size;

/**
 * Where a run's frames come from: the library drawing into the run's
 * context, or a replayer's snapshots of a trace. The loop checks, writes and
 * reports either alike.
 */
public interface FrameSource extends AutoCloseable {
    /** The library: init and step into the current context, each frame read back from it. */
    FrameSource LIBRARY = new FrameSource() {
        @Override
        public void init(ProgramKeeper keeper, Size size) {
            keeper.init(size);
        }

        @Override
        public FrameImage step() {
            OrvikLib.step();
            return null;
        }
    };

    /** init with this size, through the keeper of the context's program. */
    void init(ProgramKeeper keeper, Size size);

    /** The next frame: null when it was drawn into the current context, else the frame itself, whole. */
    FrameImage step();

    @Override
    default void close() {}
}
