package com.quendar.orvik.host.values;

/**
 * The words of KHR_debug's codes (--gl-debug), as the report, the summary and
 * the pages write them: a source, a type and a severity; a code KHR_debug
 * does not define is written in hex.
 */
public final class GlDebug {
    private GlDebug() {}

    /** From the most to the least severe, as the summary counts them. */
    public enum Severity {
        HIGH(0x9146, "high"), MEDIUM(0x9147, "medium"), LOW(0x9148, "low"), NOTIFICATION(0x826B, "notification");

        private final int code;
        private final String word;

        Severity(int code, String word) {
            this.code = code;
            this.word = word;
        }

        public String word() {
            return word;
        }

        /** The severity of a code, null for one KHR_debug does not define. */
        public static Severity of(int code) {
            for (Severity s : values()) {
                if (s.code == code) return s;
            }
            return null;
        }

        /** The severity of a word, null for another. */
        public static Severity of(String word) {
            for (Severity s : values()) {
                if (s.word.equals(word)) return s;
            }
            return null;
        }
    }

    public static String severity(int code) {
        Severity s = Severity.of(code);
        return s != null ? s.word() : hex(code);
    }

    public static String source(int code) {
        return switch (code) {
            case 0x8246 -> "api";
            case 0x8247 -> "window_system";
            case 0x8248 -> "shader_compiler";
            case 0x8249 -> "third_party";
            case 0x824A -> "application";
            case 0x824B -> "other";
            default -> hex(code);
        };
    }

    public static String type(int code) {
        return switch (code) {
            case 0x824C -> "error";
            case 0x824D -> "deprecated_behavior";
            case 0x824E -> "undefined_behavior";
            case 0x824F -> "portability";
            case 0x8250 -> "performance";
            case 0x8251 -> "other";
            case 0x8268 -> "marker";
            case 0x8269 -> "push_group";
            case 0x826A -> "pop_group";
            default -> hex(code);
        };
    }

    private static String hex(int code) {
        return "0x" + Integer.toHexString(code);
    }
}
