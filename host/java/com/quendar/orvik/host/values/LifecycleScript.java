package com.quendar.orvik.host.values;

import java.util.ArrayList;
import java.util.List;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * --lifecycle: the events the platform plays on the surface and the context,
 * each before the frame it names. Read and checked as a whole before any GL
 * is set up, so a bad script leaves nothing behind.
 */
public final class LifecycleScript {
    private static final Pattern EVENT = Pattern.compile("([0-9]{1,9}):(.*)");
    private static final Pattern RESIZE = Pattern.compile("resize=([1-9][0-9]{0,4})x([1-9][0-9]{0,4})");
    private static final Pattern NAMED_COUNT = Pattern.compile("(soak|storm):([1-9][0-9]{0,5})");
    /** The events a script is made of, as the help and the errors name them. */
    public static final String KINDS = kinds();
    /** standard's frames: a default run's two grey cycles, with the events among them. */
    public static final int STANDARD_FRAMES = RunOptions.DEFAULT_FRAMES;

    private final List<LifecycleEvent> events;
    private final int frames; // what a named scenario needs, 0 for a script

    private LifecycleScript(List<LifecycleEvent> events, int frames) {
        this.events = List.copyOf(events);
        this.frames = frames;
    }

    /** A script that fails to parse or cannot be played says which event and why. */
    public static final class BadScript extends IllegalArgumentException {
        private static final long serialVersionUID = 1L;

        BadScript(String message) {
            super(message);
        }
    }

    /**
     * "standard", "soak:N", "storm:N" or a script such as "50:rotate,100:pause,120:resume"; start is the
     * size of the surface before the first event.
     */
    public static LifecycleScript parse(String text, Size start) {
        Matcher named = NAMED_COUNT.matcher(text);
        if (text.equals("standard")) return fromScript(standard(start), STANDARD_FRAMES);
        if (named.matches()) {
            int count = Integer.parseInt(named.group(2));
            return named.group(1).equals("soak") ? soak(count) : storm(count, start);
        }
        return fromScript(text, 0);
    }

    private static LifecycleScript fromScript(String text, int frames) {
        List<LifecycleEvent> events = new ArrayList<>();
        String[] items = text.split(",", -1);
        for (int i = 0; i < items.length; i++) events.add(event(i + 1, items[i]));
        return new LifecycleScript(events, frames);
    }

    // Each event twice, the grey's wrap in between, one pause long enough to
    // skip frames and one that loses the context between two frames.
    private static String standard(Size start) {
        return "21:rotate,41:resize=320x240,61:surface,81:pause,91:resume,111:rotate,131:resize=" + start
                + ",151:surface,171:pause,171:resume";
    }

    // A cycle after every second frame: the frames between are the first in a new context.
    private static LifecycleScript soak(int cycles) {
        List<LifecycleEvent> events = new ArrayList<>();
        for (int i = 1; i <= cycles; i++) {
            events.add(new LifecycleEvent(2 * i - 1, 2 * i + 1, LifecycleEvent.Kind.PAUSE, null));
            events.add(new LifecycleEvent(2 * i, 2 * i + 1, LifecycleEvent.Kind.RESUME, null));
        }
        return new LifecycleScript(events, 2 * cycles + 2);
    }

    // A new size before every frame after the first, among four around the start.
    private static LifecycleScript storm(int resizes, Size start) {
        List<LifecycleEvent> events = new ArrayList<>();
        for (int i = 1; i <= resizes; i++) {
            int shrink = 8 * (i % 4);
            Size size = new Size(Math.max(start.width() - shrink, 1), Math.max(start.height() - 2 * shrink, 1));
            events.add(new LifecycleEvent(i, i + 1, LifecycleEvent.Kind.RESIZE, size));
        }
        return new LifecycleScript(events, resizes + 1);
    }

    private static LifecycleEvent event(int position, String item) {
        Matcher m = EVENT.matcher(item);
        if (!m.matches()) throw bad(position, item, "expected FRAME:EVENT, e.g. 50:rotate");
        int frame = Integer.parseInt(m.group(1));
        if (frame < 1) throw bad(position, item, "frames count from 1");
        String name = m.group(2);
        for (LifecycleEvent.Kind kind : LifecycleEvent.Kind.values()) {
            if (kind != LifecycleEvent.Kind.RESIZE && name.equals(kind.label())) {
                return new LifecycleEvent(position, frame, kind, null);
            }
        }
        Matcher resize = RESIZE.matcher(name);
        if (resize.matches()) {
            Size size = new Size(Integer.parseInt(resize.group(1)), Integer.parseInt(resize.group(2)));
            return new LifecycleEvent(position, frame, LifecycleEvent.Kind.RESIZE, size);
        }
        if (name.startsWith("resize")) {
            throw bad(position, item, "expected resize=WxH, two whole numbers from 1 to 99999");
        }
        if (name.startsWith(LifecycleEvent.Kind.PAUSE.label())) {
            throw bad(position, item, "expected " + LifecycleEvent.Kind.PAUSE.label() + " or "
                    + LifecycleEvent.Kind.PAUSE_KEEP.label());
        }
        throw bad(position, item, "unknown event " + name + "; the events are " + KINDS);
    }

    // Each kind by its label, resize with the size it takes.
    private static String kinds() {
        StringBuilder kinds = new StringBuilder();
        for (LifecycleEvent.Kind kind : LifecycleEvent.Kind.values()) {
            if (kinds.length() > 0) kinds.append(", ");
            kinds.append(kind.label()).append(kind == LifecycleEvent.Kind.RESIZE ? "=WxH" : "");
        }
        return kinds.toString();
    }

    private static BadScript bad(int position, String item, String why) {
        return new BadScript("event " + position + " (" + item + "): " + why);
    }

    /** The frames a named scenario plays when --frames does not say; 0 for a script of one's own. */
    public int frames() {
        return frames;
    }

    public List<LifecycleEvent> events() {
        return events;
    }

    /**
     * Checks that the events can be played in a run of this many frames (0: no end) from the start size:
     * in frame order, a resume only while paused (by pause or pause=keep) and nothing else then, and no pause
     * left unresumed.
     * Returns every size the surface takes, for the caller to check against what the GL can draw.
     */
    public List<Size> check(int runFrames, Size start) {
        List<Size> sizes = new ArrayList<>();
        sizes.add(start);
        Size size = start;
        LifecycleEvent paused = null;
        int lastFrame = 1;
        for (LifecycleEvent e : events) {
            if (e.frame() < lastFrame) {
                throw bad(e.position(), e.text(), "frame " + e.frame() + " comes before the frame of the event before it, "
                        + lastFrame);
            }
            if (runFrames > 0 && e.frame() > runFrames) {
                throw bad(e.position(), e.text(), "frame " + e.frame() + " is past the last frame, " + runFrames
                        + " (--frames)");
            }
            lastFrame = e.frame();
            if (paused != null && e.kind() != LifecycleEvent.Kind.RESUME) {
                throw bad(e.position(), e.text(), "the context is paused (event " + paused.position()
                        + "); only resume comes next");
            }
            switch (e.kind()) {
                case PAUSE, PAUSE_KEEP -> paused = e;
                case RESUME -> {
                    if (paused == null) throw bad(e.position(), e.text(), "resume without a pause before it");
                    paused = null;
                }
                case ROTATE -> size = new Size(size.height(), size.width());
                case RESIZE -> size = e.size();
                case SURFACE -> {}
            }
            if (!sizes.contains(size)) sizes.add(size);
        }
        if (paused != null) {
            throw bad(paused.position(), paused.text(), "never resumed: the frames after it would not be drawn");
        }
        return sizes;
    }
}
