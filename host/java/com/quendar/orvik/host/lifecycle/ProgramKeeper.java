package com.quendar.orvik.host.lifecycle;

import com.quendar.orvik.OrvikLib;
import com.quendar.orvik.host.values.Size;
import com.quendar.orvik.host.natives.NativeHost;

/**
 * Calls init so that a context holds one program of the renderer's however
 * often it is called there. The library builds a new program on every init
 * and leaves the one before, whose context it cannot know; the host knows
 * it, so before init in a context that stays it deletes the program the
 * library built there. After the context went, the old handle is not ours to
 * delete in the new one. Not for more than one thread.
 */
public final class ProgramKeeper {
    // The sweep goes this far past the highest name the renderer's objects took.
    private static final int SWEEP_PAST = 1024;

    private boolean initInContext;
    private int highestName;

    /** Calls init on the current context; returns the program deleted before it, 0 for none. */
    public int init(Size size) {
        int deleted = initInContext ? NativeHost.libraryProgram() : 0;
        if (deleted != 0) NativeHost.deleteProgram(deleted);
        OrvikLib.init(size.width(), size.height());
        initInContext = true;
        highestName = Math.max(highestName, NativeHost.libraryProgram());
        return deleted;
    }

    /**
     * Whether the program the library built last is a program of the current context: in a context that
     * stayed it is, until the next init deletes it; in another context it is not.
     */
    public boolean programAlive() {
        int program = NativeHost.libraryProgram();
        return program != 0 && NativeHost.isProgram(program);
    }

    /** The context went with everything in it; the next init is the first in a new one. */
    public void contextLost() {
        initInContext = false;
        highestName = 0;
    }

    /** The programs and shaders alive in the current context; costs a call per name, so not per frame. */
    public GlObjects count() {
        int[] live = NativeHost.liveObjects(highestName + SWEEP_PAST);
        return new GlObjects(live[0], live[1]);
    }

    /** What a sweep of the context found. */
    public record GlObjects(int programs, int shaders) {}
}
