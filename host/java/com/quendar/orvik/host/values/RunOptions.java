package com.quendar.orvik.host.values;

import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Collections;
import java.util.EnumMap;
import java.util.List;
import java.util.Map;
import java.util.SortedSet;
import java.util.TreeSet;

/**
 * What one run is asked to do, once its defaults are filled in and it is
 * checked: frames 0 runs until the target stops it, pngEvery 0 and an empty
 * pngFrames ask for no PNG, fps 0 leaves the pace to the target, a null
 * lifecycle plays no events. report is the file the run writes, which is a
 * temporary one beside the pages when only --html or --junit asked for one
 * (reportAsked false). stack is the GL stack --gl named, null for the GL the
 * environment selects. command is the command line, for the report.
 */
public record RunOptions(Asked asked, int frames, LifecycleScript lifecycle, Path report, GlStack stack,
        List<String> command, Expectations expectations) {
    /** A run's default length: two full grey cycles. */
    public static final int DEFAULT_FRAMES = 202;
    /** How long a call into EGL, the renderer or the GL may take before the run times out. */
    public static final int DEFAULT_TIMEOUT_SECONDS = 60;

    /** Where the run shows its frames. */
    public enum Surface {
        /** An EGL pbuffer: nothing is shown. */
        HEADLESS("headless"),
        /** A window on the X display. */
        X11_WINDOW("window"),
        /** An xdg-shell window on a Wayland compositor. */
        WAYLAND("wayland");

        private final String word;

        Surface(String word) {
            this.word = word;
        }

        /** The platform's word, as --expect names it. */
        public String word() {
            return word;
        }

        public static Surface of(String word) {
            for (Surface s : values()) {
                if (s.word.equals(word)) return s;
            }
            return null;
        }

        public static String words() {
            return String.join(", ", java.util.Arrays.stream(values()).map(Surface::word).toList());
        }
    }

    /**
     * The options as the command line gives them, each by its option: none
     * for one not given and a flag not set (size and out have defaults of
     * their own), gl as written (a stack's name, list, all or available).
     * fullscreen asks a window's display server for the whole output.
     */
    public record Asked(Map<RunOption, Object> values) {
        public Asked {
            EnumMap<RunOption, Object> held = new EnumMap<>(RunOption.class);
            for (Map.Entry<RunOption, Object> e : values.entrySet()) {
                if (e.getKey().carried() != RunOption.Carried.NEVER && e.getValue() != null
                        && !Boolean.FALSE.equals(e.getValue())) {
                    held.put(e.getKey(), e.getValue() instanceof List<?> list ? List.copyOf(list) : e.getValue());
                }
            }
            values = Collections.unmodifiableMap(held);
        }

        @SuppressWarnings("unchecked")
        private <T> T get(RunOption option) {
            return (T) values.get(option);
        }

        private boolean has(RunOption option) {
            return values.containsKey(option);
        }

        /** The first option whose value cannot be run, and why; null when each can. */
        public String problem() {
            for (RunOption option : RunOption.values()) {
                String problem = option.problem(values.get(option));
                if (problem != null) return problem;
            }
            return null;
        }

        /** The command line that asks for these options, as another run of the host takes it. */
        public List<String> arguments() {
            List<String> args = new ArrayList<>();
            for (RunOption option : RunOption.values()) args.addAll(option.arguments(values.get(option)));
            return args;
        }

        public Size size() {
            return get(RunOption.SIZE);
        }

        public Integer frames() {
            return get(RunOption.FRAMES);
        }

        public Surface surface() {
            return has(RunOption.WINDOW) ? Surface.X11_WINDOW : has(RunOption.WAYLAND) ? Surface.WAYLAND
                    : Surface.HEADLESS;
        }

        public boolean fullscreen() {
            return has(RunOption.FULLSCREEN);
        }

        public Integer fps() {
            return get(RunOption.FPS);
        }

        public Path out() {
            return get(RunOption.OUT);
        }

        public Integer pngEvery() {
            return get(RunOption.PNG_EVERY);
        }

        public List<Integer> png() {
            return has(RunOption.PNG) ? get(RunOption.PNG) : List.of();
        }

        public boolean verify() {
            return !has(RunOption.NO_VERIFY);
        }

        public Integer fullCheck() {
            return get(RunOption.FULL_CHECK);
        }

        public String reads() {
            return get(RunOption.READS);
        }

        public String expectRenderer() {
            return get(RunOption.EXPECT_RENDERER);
        }

        public Path report() {
            return get(RunOption.REPORT);
        }

        public Path html() {
            return get(RunOption.HTML);
        }

        public Path junit() {
            return get(RunOption.JUNIT);
        }

        public String lifecycle() {
            return get(RunOption.LIFECYCLE);
        }

        public boolean quiet() {
            return has(RunOption.QUIET);
        }

        public String gl() {
            return get(RunOption.GL);
        }

        /** --config as written: a config's name, list or all. */
        public String config() {
            return get(RunOption.CONFIG);
        }

        public Integer timeout() {
            return get(RunOption.TIMEOUT);
        }

        public Path expect() {
            return get(RunOption.EXPECT);
        }

        public Integer retry() {
            return get(RunOption.RETRY);
        }

        public Path trace() {
            return get(RunOption.TRACE);
        }

        /** The same options, with this one given this value. */
        public Asked with(RunOption option, Object value) {
            Map<RunOption, Object> changed = new EnumMap<>(RunOption.class);
            changed.putAll(values);
            changed.put(option, value);
            return new Asked(changed);
        }

        /**
         * The same run on one stack of several, its files apart from the other
         * stacks': --out DIR/STACK, FILE.STACK.EXT for the report and the page,
         * and a report DIR/STACK/report.jsonl when none is asked for, to compare
         * the stacks by. No --junit: the one file the parent writes holds each
         * stack's suite, and a file of the same cases beside it would count
         * them twice under a CI server's glob.
         */
        public Asked onStack(String stack) {
            return apart(stack, RunOption.GL, stack);
        }

        /** The same run with the config named (--config all), its files apart as onStack's are. */
        public Asked onConfig(String config) {
            return apart(config, RunOption.CONFIG, config);
        }

        private Asked apart(String part, RunOption option, String value) {
            Path folder = out().resolve(part);
            Map<RunOption, Object> child = new EnumMap<>(RunOption.class);
            child.putAll(values);
            child.put(RunOption.OUT, folder);
            child.put(RunOption.REPORT, report() != null ? perStack(report(), part) : folder.resolve("report.jsonl"));
            child.put(RunOption.HTML, html() != null ? perStack(html(), part) : null);
            child.remove(RunOption.JUNIT);
            child.put(option, value);
            return new Asked(child);
        }

        private static Path perStack(Path file, String stack) {
            String base = file.getFileName().toString();
            int dot = base.lastIndexOf('.');
            return file.resolveSibling(dot > 0 ? base.substring(0, dot) + "." + stack + base.substring(dot)
                    : base + "." + stack);
        }
    }

    /**
     * Options that cannot be run: the message says which and why; a usage
     * error, or an output error for a page that cannot be written.
     */
    public static final class Refused extends IllegalArgumentException {
        private static final long serialVersionUID = 1L;
        private final int exitCode;

        public Refused(String message, int exitCode) {
            super(message);
            this.exitCode = exitCode;
        }

        public int exitCode() {
            return exitCode;
        }
    }

    /**
     * The run the options ask for, checked as a whole before anything is
     * made, so a refused run leaves nothing behind; throws Refused. pid names
     * a temporary report apart from another run's.
     */
    public static RunOptions of(Asked asked, GlStack stack, List<String> command, long pid,
            Expectations expectations) {
        String problem = asked.problem();
        if (problem != null) refuse(problem);
        if (asked.fullscreen() && asked.surface() == Surface.HEADLESS) refuse("--fullscreen needs --window or --wayland");
        if (asked.trace() != null && (RunOption.GL_ALL.equals(asked.gl()) || RunOption.GL_AVAILABLE.equals(asked.gl()))) {
            refuse("--trace records one run: --gl " + asked.gl() + " makes several");
        }
        if (asked.trace() != null && (RunOption.CONFIG_ALL.equals(asked.config())
                || RunOption.CONFIG_LIST.equals(asked.config()))) {
            refuse("--trace records one run: --config " + asked.config() + " makes " + (RunOption.CONFIG_ALL.equals(
                    asked.config()) ? "several" : "none"));
        }
        LifecycleScript script = null;
        if (asked.lifecycle() != null) {
            try {
                script = LifecycleScript.parse(asked.lifecycle(), asked.size());
            } catch (LifecycleScript.BadScript e) {
                refuse("--lifecycle: " + e.getMessage());
            }
        }
        // 0: until the window is closed; a named lifecycle brings its own length.
        int frames = asked.frames() != null ? asked.frames() : script != null && script.frames() > 0 ? script.frames()
                : asked.surface() == Surface.HEADLESS ? DEFAULT_FRAMES : 0;
        for (int frame : asked.png()) {
            if (frame < 1 || frames > 0 && frame > frames) {
                refuse("--png " + frame + " is not one of the frames 1 to " + (frames > 0 ? frames : "the last"));
            }
        }
        if (script != null) {
            try {
                script.check(frames, asked.size());
            } catch (LifecycleScript.BadScript e) {
                refuse("--lifecycle: " + e.getMessage());
            }
        }
        Path report = asked.report();
        if (report == null && (asked.html() != null || asked.junit() != null)) {
            Path beside = (asked.html() != null ? asked.html() : asked.junit()).toAbsolutePath();
            report = beside.resolveSibling("." + beside.getFileName() + "." + pid + ".jsonl");
        }
        RunOptions options = new RunOptions(asked, frames, script, report, stack, List.copyOf(command), expectations);
        return options;
    }

    private static void refuse(String message) {
        throw new Refused(message, ExitCode.USAGE);
    }

    public Size size() {
        return asked.size();
    }

    public Surface surface() {
        return asked.surface();
    }

    public boolean fullscreen() {
        return asked.fullscreen();
    }

    public Path out() {
        return asked.out();
    }

    public int pngEvery() {
        return asked.pngEvery() == null ? 0 : asked.pngEvery();
    }

    public SortedSet<Integer> pngFrames() {
        return new TreeSet<>(asked.png());
    }

    public boolean verify() {
        return asked.verify();
    }

    public String expectRenderer() {
        return asked.expectRenderer();
    }

    public boolean quiet() {
        return asked.quiet();
    }

    /** The config --config names, null for the default one (and for list and all). */
    public ConfigName config() {
        return asked.config() == null ? null : ConfigName.parse(asked.config());
    }

    /** How many times more a run that does not pass is run, each in a fresh process. */
    public int retries() {
        return asked.retry() == null ? 0 : asked.retry();
    }

    /** Seconds a call may take before the run times out; 0: no timeout. */
    public int timeout() {
        return asked.timeout() == null ? DEFAULT_TIMEOUT_SECONDS : asked.timeout();
    }

    public int fps() {
        return asked.fps() == null ? 0 : asked.fps();
    }

    /** Whether the run writes its report for the user rather than only to make --html or --junit of. */
    public boolean reportAsked() {
        return asked.report() != null;
    }

    /** Whether frame n (from 1) is one of the frames to render. */
    public boolean wantsFrame(int frame) {
        return frames == 0 || frame <= frames;
    }

    public boolean wantsPng(int frame) {
        int every = pngEvery();
        return every > 0 && frame % every == 0 || asked.png().contains(frame);
    }

    /** Whether --verify reads frame n whole and checks it so (--full-check). */
    public boolean wantsFullCheck(int frame) {
        return asked.fullCheck() != null && frame % asked.fullCheck() == 0;
    }

    /** --full-check's K, 0 without it. */
    public int fullCheck() {
        return asked.fullCheck() == null ? 0 : asked.fullCheck();
    }

    /** How --reads asks --verify to read the frames, null to choose by the GL. */
    public ReadPlan reads() {
        return asked.reads() == null ? null : ReadPlan.of(asked.reads());
    }

    /** --trace's file, null without it. */
    public Path trace() {
        return asked.trace();
    }

    public boolean wantsAnyPng() {
        return pngEvery() > 0 && wantsFrame(pngEvery()) || !asked.png().isEmpty();
    }

    /** "frame-0042", padded so that the files sort in frame order. */
    public String frameName(int frame) {
        String digits = Integer.toString(frame);
        int width = Math.max(4, Integer.toString(frames).length());
        return "frame-" + "0".repeat(Math.max(0, width - digits.length())) + digits;
    }
}
