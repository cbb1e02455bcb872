package com.quendar.orvik.host.run;

import com.quendar.orvik.host.console.Printer;
import com.quendar.orvik.host.surface.RenderTarget;
import com.quendar.orvik.host.values.ContextHold;
import com.quendar.orvik.host.values.Size;
import com.quendar.orvik.host.values.LifecycleEvent;
import com.quendar.orvik.host.values.Words;
import com.quendar.orvik.host.lifecycle.LifecycleTally;
import com.quendar.orvik.host.lifecycle.ProgramKeeper;
import com.quendar.orvik.host.lifecycle.ProgramKeeper.GlObjects;
import com.quendar.orvik.host.lifecycle.ResidentMemory;
import com.quendar.orvik.host.natives.GraphicsException;
import com.quendar.orvik.host.natives.SizeLimitException;
import com.quendar.orvik.host.output.Report;
import java.util.List;

/**
 * --lifecycle: plays each event on the target before the frame it names, as
 * the platform does between two frames, then calls init as the platform's
 * application would. After each event it counts what the context holds and
 * reads the process's memory. A pause=keep holds the context current with
 * no surface to draw on; its resume gives that context the next surface and
 * checks that it is the one kept.
 */
final class LifecyclePlayer {
    private final List<LifecycleEvent> events;
    private final RenderTarget target;
    private final ProgramKeeper keeper;
    private final LogRouter log;
    private final Report report;
    private final Printer printer; // null: --quiet
    private final LifecycleTally tally = new LifecycleTally();
    private int next;
    private boolean paused;
    private ContextHold held; // what holds the context current in a pause=keep, else null

    LifecyclePlayer(List<LifecycleEvent> events, RenderTarget target, ProgramKeeper keeper, LogRouter log,
            Report report, Printer printer) {
        this.events = events;
        this.target = target;
        this.keeper = keeper;
        this.log = log;
        this.report = report;
        this.printer = printer;
    }

    /** Plays the events due before this frame; returns the size init was last given, or null if none was. */
    Size beforeFrame(int frame) {
        Size inited = null;
        while (next < events.size() && events.get(next).frame() == frame) {
            LifecycleEvent event = events.get(next++);
            try {
                inited = play(event, frame);
            } catch (SizeLimitException | GraphicsException e) {
                throw new GraphicsException("--lifecycle event " + event.position() + " (" + event.text() + "): "
                        + e.getMessage());
            }
        }
        return inited;
    }

    /** Between a pause and its resume no frame is drawn. */
    boolean paused() {
        return paused;
    }

    LifecycleTally tally() {
        return tally;
    }

    private Size play(LifecycleEvent event, int frame) {
        log.setFrame(frame);
        long begin = System.nanoTime();
        Size size = null;
        int deleted = 0;
        ContextHold heldNow = null;
        Boolean sameContext = null;
        switch (event.kind()) {
            case ROTATE -> {
                Size now = target.size();
                target.resize(new Size(now.height(), now.width()));
            }
            case RESIZE -> target.resize(event.size());
            case SURFACE -> target.replaceSurface();
            case PAUSE -> {
                target.releaseContext();
                keeper.contextLost();
                paused = true;
            }
            case PAUSE_KEEP -> {
                heldNow = target.keepContext();
                held = heldNow;
                tally.held(heldNow);
                paused = true;
            }
            case RESUME -> {
                if (held != null) {
                    target.replaceSurface();
                    // The program built before the pause is there only if this is the context kept; then
                    // the init below deletes it, in another it is not ours to delete.
                    sameContext = keeper.programAlive();
                    if (!sameContext) keeper.contextLost();
                    tally.resumed(event, sameContext);
                    held = null;
                } else {
                    target.restoreContext();
                }
                paused = false;
            }
        }
        if (!paused) {
            size = target.size();
            deleted = keeper.init(size);
        }
        long nanos = System.nanoTime() - begin;
        // A kept context is current while paused, its objects there to count.
        GlObjects objects = paused && held == null ? null : keeper.count();
        long residentKb = ResidentMemory.kilobytes();
        tally.add(event, objects, residentKb, nanos);
        report.lifecycle(event, frame, size, deleted, objects, residentKb, nanos, heldNow, sameContext);
        if (printer != null) printer.note(describe(event, frame, size, objects, residentKb, heldNow, sameContext));
        return size;
    }

    private static String describe(LifecycleEvent event, int frame, Size size, GlObjects objects, long residentKb,
            ContextHold heldNow, Boolean sameContext) {
        String what = "orvik: frame " + frame + ": " + event.kind().label();
        String alive = objects == null ? "" : Words.count(objects.programs(), "program") + ", "
                + Words.count(objects.shaders(), "shader") + " alive; ";
        if (heldNow != null) {
            return what + ", the context kept current " + heldNow.word() + " until resume; " + alive + "resident "
                    + residentKb + " kB";
        }
        if (size == null) return what + ", no context until resume; resident " + residentKb + " kB";
        String kept = sameContext == null ? "" : sameContext ? " in the context kept" : " in another context, not the one kept";
        return what + kept + ", init(" + size.width() + ", " + size.height() + "); " + alive + "resident " + residentKb
                + " kB";
    }
}
