package com.quendar.orvik.host.lifecycle;

import com.quendar.orvik.host.lifecycle.ProgramKeeper.GlObjects;
import com.quendar.orvik.host.values.LifecycleEvent;
import java.util.ArrayList;
import java.util.EnumMap;
import java.util.List;
import java.util.Map;

/**
 * What the lifecycle's events left behind, for the summary: the most
 * programs and shaders alive after any event, resident memory after the
 * first and the last, and what a pause/resume cycle costs in time and memory.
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

    /** objects null: none counted (a pause leaves no context). */
    public void add(LifecycleEvent event, GlObjects objects, long residentKb, long nanos) {
        kinds.merge(event.kind(), 1, Integer::sum);
        if (events++ == 0) firstKb = residentKb;
        lastKb = residentKb;
        if (objects != null) {
            if (objects.programs() > 1 && worst == null) worst = event;
            maxPrograms = Math.max(maxPrograms, objects.programs());
            maxShaders = Math.max(maxShaders, objects.shaders());
        }
        if (event.kind() == LifecycleEvent.Kind.PAUSE) cycleNanos += nanos;
        if (event.kind() == LifecycleEvent.Kind.RESUME) {
            cycleNanos += nanos;
            resumeKb.add(residentKb);
        }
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

    /** Pause/resume cycles played. */
    public int cycles() {
        return resumeKb.size();
    }

    /** Mean time of a cycle: the context and surface destroyed, made anew, and init. */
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
