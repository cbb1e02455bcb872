package com.quendar.orvik.host.values;

import java.util.Locale;

/** One event of a lifecycle script: its place in the script (from 1), the frame it comes before, what it does. */
public record LifecycleEvent(int position, int frame, Kind kind, Size size) {
    /** What the platform does; resize alone carries a size. */
    public enum Kind {
        ROTATE, RESIZE, SURFACE, PAUSE, PAUSE_KEEP("pause=keep"), RESUME;

        private final String label;

        Kind() {
            this.label = name().toLowerCase(Locale.ROOT);
        }

        Kind(String label) {
            this.label = label;
        }

        /** As written in a script and in the report. */
        public String label() {
            return label;
        }
    }

    /** As it would be written in a script, e.g. "150:resize=320x240". */
    public String text() {
        return frame + ":" + kind.label() + (size != null ? "=" + size : "");
    }
}
