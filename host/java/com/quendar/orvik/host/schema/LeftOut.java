package com.quendar.orvik.host.schema;

import java.util.HashMap;
import java.util.Map;

/**
 * The fields of a record that its line leaves out when they are null, where
 * the others are written as null; a field left out with another is left out
 * exactly when that one is. A record declares its own as LEFT_OUT, by the
 * names of its components: a table of the record's, not annotations, which
 * the JVM is slow to read the first time, at every run's start.
 */
public final class LeftOut {
    /** A record's static field of this type. */
    static final String FIELD = "LEFT_OUT";

    private final Map<String, String> with; // component: the one it follows, or "" for its own null

    private LeftOut(Map<String, String> with) {
        this.with = with;
    }

    /** Components each left out when it is null. */
    static LeftOut of(String... components) {
        Map<String, String> with = new HashMap<>();
        for (String c : components) with.put(c, "");
        return new LeftOut(Map.copyOf(with));
    }

    /** And one left out exactly when another is. */
    LeftOut and(String component, String leftOutWith) {
        Map<String, String> more = new HashMap<>(with);
        more.put(component, leftOutWith);
        return new LeftOut(Map.copyOf(more));
    }

    /** null: the component is written, null or not; "": left out when null; else the component it follows. */
    String rule(String component) {
        return with.get(component);
    }

    Iterable<String> components() {
        return with.keySet();
    }
}
