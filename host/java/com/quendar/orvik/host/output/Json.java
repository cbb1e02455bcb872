package com.quendar.orvik.host.output;

import java.util.List;

/** One JSON object, built field by field in the order given. */
final class Json {
    private final StringBuilder text = new StringBuilder("{");

    static Json event(String name) {
        return new Json().put("event", name);
    }

    Json put(String key, String value) {
        return key(key).append(value == null ? "null" : quote(value));
    }

    Json put(String key, long value) {
        return key(key).append(value);
    }

    /** Written as the float it is, not as the double it widens to. */
    Json put(String key, float value) {
        return key(key).append(Float.isFinite(value) ? Float.toString(value) : "null");
    }

    Json put(String key, double value) {
        return key(key).append(Double.isFinite(value) ? Double.toString(value) : "null");
    }

    Json put(String key, boolean value) {
        return key(key).append(value);
    }

    Json put(String key, Json value) {
        return key(key).append(value.toString());
    }

    Json put(String key, List<Json> values) {
        key(key).text.append('[');
        for (int i = 0; i < values.size(); i++) text.append(i == 0 ? "" : ",").append(values.get(i));
        text.append(']');
        return this;
    }

    /** A list of strings; null writes null. */
    Json putStrings(String key, List<String> values) {
        if (values == null) return key(key).append("null");
        key(key).text.append('[');
        for (int i = 0; i < values.size(); i++) text.append(i == 0 ? "" : ",").append(quote(values.get(i)));
        text.append(']');
        return this;
    }

    @Override
    public String toString() {
        return text + "}";
    }

    private Json key(String key) {
        if (text.length() > 1) text.append(',');
        text.append(quote(key)).append(':');
        return this;
    }

    private Json append(Object value) {
        text.append(value);
        return this;
    }

    static String quote(String s) {
        StringBuilder out = new StringBuilder(s.length() + 2).append('"');
        for (int i = 0; i < s.length(); i++) {
            char c = s.charAt(i);
            switch (c) {
                case '"' -> out.append("\\\"");
                case '\\' -> out.append("\\\\");
                case '\n' -> out.append("\\n");
                case '\r' -> out.append("\\r");
                case '\t' -> out.append("\\t");
                default -> {
                    if (c < 0x20) out.append(String.format("\\u%04x", (int) c));
                    else out.append(c);
                }
            }
        }
        return out.append('"').toString();
    }
}
