package com.quendar.orvik.host.values;

/** What keeps a context current while a pause that keeps it has taken its surface away. */
public enum ContextHold {
    /** No surface at all: EGL_KHR_surfaceless_context. */
    SURFACELESS("surfaceless"),
    /** A 1x1 pbuffer of the session's config, where EGL offers no surfaceless context. */
    PBUFFER_1X1("pbuffer 1x1");

    private final String word;

    ContextHold(String word) {
        this.word = word;
    }

    /** As the report, the summary and the notes say it. */
    public String word() {
        return word;
    }
}
