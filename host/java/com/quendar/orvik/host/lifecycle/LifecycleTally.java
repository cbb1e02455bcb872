package com.quendar.orvik.host.lifecycle;

import com.quendar.orvik.host.lifecycle.ProgramKeeper.GlObjects;
import com.quendar.orvik.host.values.ContextHold;
import com.quendar.orvik.host.values.LifecycleEvent;
import java.util.ArrayList;
import java.util.EnumMap;
import java.util.List;
import java.util.Map;

/**
 * What the lifecycle's events left behind, for the summary: the most
 * programs and shaders alive after any event, resident memory after the
 * first and the last, what a pause/resume cycle costs in time and memory,
 * and whether each pause=keep found its context again at its resume.
 */
public final class LifecycleTally {
    private final Map<LifecycleEvent.Kind, Integer> kinds = new EnumMap<>(LifecycleEvent.Kind.class);
    private int events;
    private int maxPrograms;
    private int maxShaders;
    private LifecycleEvent worst; // the first event after which more than one program was alive
    private long firstKb;
    private long lastKb;
    private long cycleNanos;
    private final List<Long> resumeKb = new ArrayList<>();
    private LifecycleEvent keptAt; // the pause=keep the coming resume ends, or null
    private ContextHold heldBy; // what held the context in the last pause=keep
    private int keptCycles;
    private long keptNanos;
    private NotKept notKept; // the first pause=keep whose resume did not find the same context

    /** objects null: none counted (a pause that loses it leaves no context). */
    public void add(LifecycleEvent event, GlObjects objects, long residentKb, long nanos) {
        kinds.merge(event.kind(), 1, Integer::sum);
        if (events++ == 0) firstKb = residentKb;
        lastKb = residentKb;
        if (objects != null) {
            if (objects.programs() > 1 && worst == null) worst = event;
            maxPrograms = Math.max(maxPrograms, objects.programs());
            maxShaders = Math.max(maxShaders, objects.shaders());
        }
        switch (event.kind()) {
            case PAUSE -> cycleNanos += nanos;
            case PAUSE_KEEP -> {
                keptAt = event;
                keptNanos += nanos;
            }
            case RESUME -> {
                if (keptAt != null) {
                    keptAt = null;
                    keptCycles++;
                    keptNanos += nanos;
                } else {
                    cycleNanos += nanos;
                    resumeKb.add(residentKb);
                }
            }
            default -> {}
        }
    }

    /** At a pause=keep, before its add: what holds the context current until the resume. */
    public void held(ContextHold hold) {
        heldBy = hold;
    }

    /**
     * At the resume after a pause=keep, before its add: whether the context current then was the one kept,
     * as the program built before the pause says.
     */
    public void resumed(LifecycleEvent resume, boolean sameContext) {
        if (!sameContext && notKept == null) notKept = new NotKept(keptAt, resume);
    }

    public int events() {
        return events;
    }

    public Map<LifecycleEvent.Kind, Integer> kinds() {
        return kinds;
    }

    public int maxPrograms() {
        return maxPrograms;
    }

    public int maxShaders() {
        return maxShaders;
    }

    /** The first event after which the context held more than one program, or null. */
    public LifecycleEvent tooManyPrograms() {
        return worst;
    }

    public long firstKb() {
        return firstKb;
    }

    public long lastKb() {
        return lastKb;
    }

    /** Cycles of pause=keep and resume played. */
    public int keptCycles() {
        return keptCycles;
    }

    /** Mean time of a kept cycle: the surface destroyed, the context held, the next surface and init. */
    public double keptCycleMillis() {
        return keptCycles == 0 ? 0 : keptNanos / 1e6 / keptCycles;
    }

    /** What held the context current in a pause=keep, or null for none. */
    public ContextHold heldBy() {
        return heldBy;
    }

    /** The first pause=keep whose resume found another context, or null if each found its own. */
    public NotKept contextNotKept() {
        return notKept;
    }

    /** A pause=keep and the resume after it that found another context current. */
    public record NotKept(LifecycleEvent pause, LifecycleEvent resume) {}

    /** Pause/resume cycles played, those that lost the context. */
    public int cycles() {
        return resumeKb.size();
    }

    /** Mean time of a cycle that lost the context: the context and surface destroyed, made anew, and init. */
    public double cycleMillis() {
        return resumeKb.isEmpty() ? 0 : cycleNanos / 1e6 / resumeKb.size();
    }

    /**
     * Resident memory's growth per cycle after the first tenth of them, in which a GL and the JVM allocate
     * what they keep for good (softpipe the most, in its first contexts); 0 when growthFrom is.
     */
    public double kilobytesPerCycle() {
        int from = growthFrom();
        return from == 0 ? 0 : (double) (resumeKb.get(resumeKb.size() - 1) - resumeKb.get(from - 1))
                / (resumeKb.size() - from);
    }

    /** The cycle, from 1, the growth per cycle is taken from to the last; 0 with too few cycles after it. */
    public int growthFrom() {
        int from = resumeKb.size() / 10 + 1;
        return from < resumeKb.size() ? from : 0;
    }
}
