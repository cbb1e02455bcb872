package com.quendar.orvik.host.values;

import java.util.ArrayList;
import java.util.Collection;
import java.util.List;
import java.util.Locale;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * --expect FILE: the verdicts known for runs, one a line,
 * "STACK[@ARCH][/PLATFORM][:CONFIG] VERDICT  # reason". A run takes the line
 * that names its stack and the most of its arch, platform and config.
 */
public final class Expectations {
    /** No file given: nothing is expected. */
    public static final Expectations NONE = new Expectations(List.of());

    private static final Pattern LINE = Pattern.compile(
            "([A-Za-z0-9_-]+)(?:@([A-Za-z0-9_]+))?(?:/([a-z]+))?(?::([a-z0-9]+))?\\s+([a-z]+)\\s*(?:#\\s*(.*?))?\\s*");

    /** One line: what it names (null for any) and the verdict it expects, with the reason given or null. */
    public record Line(int number, String stack, String arch, String platform, String config, Verdict verdict,
            String reason) {
        boolean names(String runStack, String runArch, String runPlatform, String runConfig) {
            return stack.equals(runStack) && (arch == null || arch.equals(runArch))
                    && (platform == null || platform.equals(runPlatform)) && (config == null || config.equals(runConfig));
        }

        int qualifiers() {
            return (arch != null ? 1 : 0) + (platform != null ? 1 : 0) + (config != null ? 1 : 0);
        }
    }

    /** A line that is not one: the file, the line's number and what is wrong, for a message of one line. */
    public static final class Malformed extends IllegalArgumentException {
        private static final long serialVersionUID = 1L;

        Malformed(String file, int line, String why) {
            super("--expect " + file + ": line " + line + ": " + why);
        }
    }

    private final List<Line> lines;

    private Expectations(List<Line> lines) {
        this.lines = List.copyOf(lines);
    }

    /** The lines of a file named file (for messages); throws Malformed. */
    public static Expectations parse(String file, List<String> text) {
        List<Line> lines = new ArrayList<>();
        for (int i = 0; i < text.size(); i++) {
            String line = text.get(i).strip();
            if (line.isEmpty() || line.startsWith("#")) continue;
            Matcher m = LINE.matcher(line);
            if (!m.matches()) {
                throw new Malformed(file, i + 1, "not STACK[@ARCH][/PLATFORM][:CONFIG] VERDICT [# reason]: " + line);
            }
            Verdict verdict = Verdict.of(m.group(5));
            if (verdict == null) {
                throw new Malformed(file, i + 1, m.group(5) + " is not a verdict; one of " + Verdict.words());
            }
            if (m.group(3) != null && RunOptions.Surface.of(m.group(3)) == null) {
                throw new Malformed(file, i + 1, m.group(3) + " is not a platform; one of " + RunOptions.Surface.words());
            }
            String reason = m.group(6) == null || m.group(6).isEmpty() ? null : m.group(6);
            lines.add(new Line(i + 1, m.group(1), m.group(2), m.group(3), m.group(4), verdict, reason));
        }
        return new Expectations(lines);
    }

    /** The lines whose stack is none of these, for a warning each. */
    public List<Line> naming(Collection<String> unknownTo) {
        return lines.stream().filter(l -> !unknownTo.contains(l.stack())).toList();
    }

    /** What the run is expected to come to, or null when no line names it. */
    public Expected of(String stack, String arch, RunOptions.Surface surface, String config) {
        Line best = null;
        for (Line line : lines) {
            if (line.names(stack, arch, surface.word(), config) && (best == null || line.qualifiers() > best.qualifiers())) {
                best = line;
            }
        }
        return best == null ? null : new Expected(best.verdict(), best.reason());
    }

    /** The Debian name of the architecture this JVM runs on, as a line names it: amd64, armhf, arm64. */
    public static String thisArch() {
        String arch = System.getProperty("os.arch");
        return switch (arch) {
            case "amd64", "x86_64" -> "amd64";
            case "aarch64" -> "arm64";
            case "arm" -> "armhf";
            default -> arch;
        };
    }

    /**
     * The verdict a run is expected to come to, with the reason given. A run
     * that comes to it, when it is not pass, is expected: it passes for the
     * exit status. A run expected to fail that passes is an unexpected pass,
     * which fails, so that the list is kept true.
     */
    public record Expected(Verdict verdict, String reason) {
        public boolean met(Verdict actual) {
            return actual == verdict && verdict != Verdict.PASS;
        }

        public boolean unexpectedPass(Verdict actual) {
            return actual == Verdict.PASS && verdict != Verdict.PASS;
        }

        /** The exit status of a run that came to actual and would exit with exit. */
        public int exitCode(Verdict actual, int exit) {
            return met(actual) ? ExitCode.OK : unexpectedPass(actual) ? ExitCode.FAILED : exit;
        }

        /** "expected crash (the driver aborts)" or "unexpected pass (--expect: crash, the driver aborts)"; null: neither. */
        public String describe(Verdict actual) {
            String why = reason == null ? "" : reason;
            if (met(actual)) return "expected " + verdict.word() + (why.isEmpty() ? "" : " (" + why + ")");
            if (unexpectedPass(actual)) {
                return "unexpected pass (--expect: " + verdict.word() + (why.isEmpty() ? "" : ", " + why) + ")";
            }
            return null;
        }

        /** The verdict line's text: the run's reason, after what the expectation makes of it. */
        public static String say(Expected expected, Verdict actual, String reason) {
            String said = expected == null ? null : expected.describe(actual);
            return said == null ? reason : said + ": " + reason;
        }

        /** The words written into a report, or read from one: null for none. */
        public static Expected of(String verdict, String reason) {
            Verdict v = verdict == null ? null : Verdict.of(verdict.toLowerCase(Locale.ROOT));
            return v == null ? null : new Expected(v, reason);
        }
    }
}
