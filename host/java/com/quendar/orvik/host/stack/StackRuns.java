package com.quendar.orvik.host.stack;

import com.quendar.orvik.host.process.Signals;
import com.quendar.orvik.host.report.ReportFiles;
import com.quendar.orvik.host.report.RunReport;
import com.quendar.orvik.host.values.ExitCode;
import com.quendar.orvik.host.values.GlStack;
import com.quendar.orvik.host.values.RunOption;
import com.quendar.orvik.host.values.RunOptions;
import com.quendar.orvik.host.values.Verdict;
import java.io.IOException;
import java.io.PrintStream;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.util.ArrayList;
import java.util.List;
import java.util.Locale;
import java.util.Map;
import java.util.Objects;
import java.util.function.Function;
import java.util.function.IntSupplier;

/**
 * --gl: the host run again in a process of its own with a stack's
 * environment, since a process takes its GL from the environment when EGL
 * is first initialised and a JVM cannot portably change its own. hostCommand
 * runs this host (bin/orvik); arguments gives the command line that asks
 * another run for the same options.
 */
public final class StackRuns {
    /** The variable a run on a stack is told its stack by, beside the stack's own. */
    public static final String STACK_VARIABLE = "ORVIK_GL_STACK";

    final List<String> hostCommand;
    final Function<RunOptions.Asked, List<String>> arguments;
    private final Hints hints;
    final PrintStream out;
    final PrintStream err;
    private final ChildRun child;
    private int retries; // --retry

    public StackRuns(List<String> hostCommand, Function<RunOptions.Asked, List<String>> arguments, Hints hints,
            PrintStream out, PrintStream err) {
        this.hostCommand = hostCommand;
        this.arguments = arguments;
        this.hints = hints;
        this.out = out;
        this.err = err;
        this.child = new ChildRun(hostCommand, out, err);
        Signals.listen(child::pass);
    }

    /**
     * The run the options ask for: here, on the GL the environment selects,
     * when --gl names none or names the stack this process runs on already;
     * else in a process of its own on each stack named.
     */
    public int route(RunOptions options, IntSupplier here) {
        String gl = options.asked().gl();
        child.judgedBy(options.expectations(), options.surface());
        retries = options.retries();
        if (RunOption.CONFIG_ALL.equals(options.asked().config())) {
            if (hostCommand.isEmpty()) {
                err.println("orvik: --config all runs the host again for each config: start it with bin/orvik");
                return ExitCode.SETUP;
            }
            try {
                return new ConfigRuns(this, options).run();
            } catch (IOException e) {
                err.println("orvik: --config all: cannot run the host again: " + e.getMessage());
                return ExitCode.SETUP;
            }
        }
        if (gl == null && retries == 0) return here.getAsInt();
        GlStack stack = options.stack();
        if (stack != null) {
            String why = unavailable(stack);
            if (why != null) {
                err.println("orvik: --gl " + stack.name() + ": not available: " + why);
                return ExitCode.SETUP;
            }
            if (options.surface() == RunOptions.Surface.WAYLAND && stack.noWayland() != null) {
                err.println("orvik: --gl " + stack.name() + " --wayland: not possible: " + stack.noWayland());
                return ExitCode.SETUP;
            }
            if (selected(stack) && retries == 0) return onThisStack(stack, here);
        }
        if (hostCommand.isEmpty()) {
            err.println("orvik: --gl runs the host again with the stack's environment: start it with bin/orvik");
            return ExitCode.SETUP;
        }
        try {
            return gl == null || stack != null ? withRetries(stack, options.asked()).exit()
                    : runAll(options.asked(), gl.equals(RunOption.GL_ALL));
        } catch (IOException e) {
            err.println("orvik: --gl: cannot run the host again: " + e.getMessage());
            return ExitCode.SETUP;
        }
    }

    // virgl's client aborts the process when no server answers: there is one before EGL starts.
    private int onThisStack(GlStack stack, IntSupplier here) {
        if (!stack.hasServer()) return here.getAsInt();
        try (VtestServer server = VtestServer.join(stack)) {
            if (server.startedPid() != 0) {
                err.println("orvik: --gl " + stack.name() + ": vtest server pid " + server.startedPid() + " serves "
                        + VtestServer.SOCKET + " until the last run on it ends");
            }
            return here.getAsInt();
        } catch (IOException e) {
            err.println("orvik: --gl " + stack.name() + ": no vtest server serves " + VtestServer.SOCKET
                    + ", and none could be started: " + e.getMessage());
            return ExitCode.SETUP;
        }
    }

    /** Why the stack cannot run here, or null when it can. */
    String unavailable(GlStack stack) {
        List<String> missing = GlStacks.missingPackages(stack);
        // A server someone else runs serves virgl's clients as well as one of ours would.
        if (stack.hasServer() && VtestServer.served()) {
            Path program = Path.of(stack.server().get(0));
            stack.needs().stream().filter(n -> n.file().equals(program)).forEach(n -> missing.remove(n.pkg()));
        }
        if (missing.isEmpty()) return null;
        return String.join(", ", missing) + (missing.size() == 1 ? " is" : " are") + " not installed ("
                + hints.install(missing) + ")";
    }

    /** Whether this process runs on the stack already: its environment holds the stack's. */
    private static boolean selected(GlStack stack) {
        Map<String, String> env = System.getenv();
        return stack.name().equals(env.get(STACK_VARIABLE)) && stack.selectedBy(env);
    }

    /** --gl list: each stack, whether it can run here and what it is. */
    public int list() {
        for (GlStack stack : GlStacks.all()) {
            String why = unavailable(stack);
            String state = why == null ? "available" : "not available: " + why;
            if (why == null && stack.hasServer()) {
                state += VtestServer.served() ? " (a vtest server serves " + VtestServer.SOCKET + ")"
                        : " (starts a vtest server, which the runs on this machine share)";
            }
            out.printf(Locale.ROOT, "%-12s %s%n%-12s %s%n", stack.name(), state, "", stack.what());
        }
        return 0;
    }

    /**
     * --gl all and --gl available: the run on every stack that can run here,
     * one after another, then the comparison page and the comparison table on
     * stdout. 0 only when every run passed and the page and the XML were
     * written; with all, a stack that is not installed is a set-up error.
     */
    private int runAll(RunOptions.Asked asked, boolean all) throws IOException {
        // --config list: each stack's configs under its name, and no table.
        boolean listing = RunOption.CONFIG_LIST.equals(asked.config());
        List<Row> rows = new ArrayList<>();
        List<String> missing = new ArrayList<>();
        for (GlStack stack : GlStacks.all()) {
            if (Signals.first() != null) {
                rows.add(new Row(stack.name(), null, null, null, "not run: " + Signals.first().name()));
                continue;
            }
            if (Signals.first() != null) {
                rows.add(new Row(stack.name(), null, null, null, "not run: " + Signals.first().name()));
                continue;
            }
            String why = unavailable(stack);
            if (why != null) {
                err.println("orvik: --gl " + asked.gl() + ": " + stack.name() + " not available: " + why);
                rows.add(new Row(stack.name(), null, null, null, "not available"));
                missing.add(stack.name());
                continue;
            }
            // A stack that cannot draw to a compositor is none of the stacks a run on one can be.
            if (asked.surface() == RunOptions.Surface.WAYLAND && stack.noWayland() != null) {
                err.println("orvik: --gl " + asked.gl() + ": " + stack.name() + " not on Wayland: " + stack.noWayland());
                rows.add(new Row(stack.name(), null, null, null, "not on Wayland"));
                continue;
            }
            err.println("orvik: --gl " + asked.gl() + ": " + stack.name() + " (" + stack.what() + ")");
            if (listing) out.println((rows.isEmpty() ? "" : "\n") + stack.name() + ":");
            RunOptions.Asked onStack = asked.onStack(stack.name());
            int exit = withRetries(stack, onStack).exit();
            rows.add(new Row(stack.name(), null, ChildRun.readReport(onStack.report()), exit, null));
        }
        if (listing) return Signals.first() != null ? Signals.first().exitCode() : worstExit(rows);
        boolean written = comparisonPage(rows, asked);
        new Comparison(rows).print(out);
        if (Signals.first() != null) return Signals.first().exitCode();
        int worst = worstExit(rows);
        if (worst != ExitCode.OK) return worst;
        if (all && !missing.isEmpty()) {
            err.println("orvik: --gl all: " + String.join(", ", missing) + " not run: not installed (--gl "
                    + RunOption.GL_AVAILABLE + " runs those that are)");
            return ExitCode.SETUP;
        }
        return written ? ExitCode.OK : ExitCode.OUTPUT;
    }

    /**
     * The exit status of the worst run, by Verdict's order from the worst:
     * crash, timeout, fail, error, interrupted, then pass; a run that came to
     * the verdict --expect lists ranks as a pass, a listed failure that passed
     * as a failure. A run that left no
     * report (it could not start: exit 2 or 3) ranks with error; each gives its own status.
     */
    static int worstExit(List<Row> rows) {
        Verdict worst = Verdict.PASS;
        int exit = ExitCode.OK;
        for (Row row : rows) {
            if (row.absent() != null) continue;
            Verdict verdict = row.report() != null ? row.report().judged() : row.exit() == 0 ? Verdict.PASS : Verdict.ERROR;
            if (verdict.compareTo(worst) < 0) {
                worst = verdict;
                exit = row.exit() != null ? row.exit() : verdict.exitCode();
            }
        }
        return exit;
    }

    // The stacks side by side: at --html FILE, else beside the stacks' folders
    // as DIR/compare.html; with --junit FILE, a test suite per stack there,
    // the only XML. Each stack's own page is FILE.STACK.EXT.
    boolean comparisonPage(List<Row> rows, RunOptions.Asked asked) {
        List<RunReport> reports = rows.stream().map(Row::report).filter(Objects::nonNull).toList();
        if (reports.isEmpty()) return true;
        Path page = asked.html() != null ? asked.html() : asked.out().resolve("compare.html");
        try {
            ReportFiles.writeHtml(reports, page);
            boolean configs = RunOption.CONFIG_ALL.equals(asked.config());
            boolean stacks = RunOption.GL_ALL.equals(asked.gl()) || RunOption.GL_AVAILABLE.equals(asked.gl());
            String runs = (stacks ? "--gl " + asked.gl() + (configs ? " " : "") : "") + (configs ? "--config all" : "");
            String each = stacks && configs ? "stack and config" : configs ? "config" : "stack";
            out.println("orvik: " + runs + ": the " + (stacks && configs ? "runs" : each + "s") + " side by side in "
                    + page.toAbsolutePath().normalize());
            if (asked.junit() != null) {
                ReportFiles.writeJunit(reports, asked.junit(), GlStacks::nameOfRenderer);
                out.println("orvik: " + runs + ": JUnit XML, a test suite per " + each + ", in "
                        + asked.junit().toAbsolutePath().normalize());
            }
            return true;
        } catch (IOException e) {
            err.println("orvik: --gl " + asked.gl() + ": cannot write " + ReportFiles.describe(e));
            return false;
        }
    }

    /** A stack's line in the table: the config --config all named, its run's report and exit status, or why it did not run. */
    record Row(String stack, String config, RunReport report, Integer exit, String absent) {}

    // A run that does not pass is run again, up to --retry more times, in a
    // fresh process that is told what the tries before came to; the report of
    // each try that did not pass is kept beside, as FILE.try-N.EXT. A usage
    // error or a signal is no flake: neither is run again.
    ChildRun.Try withRetries(GlStack stack, RunOptions.Asked asked) throws IOException {
        List<String> earlier = new ArrayList<>();
        for (int n = 1; ; n++) {
            ChildRun.Try t = child.start(stack, arguments.apply(asked), asked.out(), asked.report(), earlier);
            if (t.exit() == ExitCode.OK || t.exit() == ExitCode.USAGE || n > retries || Signals.first() != null) return t;
            String came = sentence(t);
            earlier.add(came);
            Path kept = asked.report() != null ? keepTry(asked.report(), n) : null;
            err.println("orvik: " + ChildRun.who(stack) + ": try " + n + " of " + (retries + 1) + " came to " + came
                    + (kept != null ? " (its report: " + kept + ")" : "") + "; again in a fresh process");
        }
    }

    // "crash at frame 10": the start of the reason, as the verdict's word begins it.
    private static String sentence(ChildRun.Try t) {
        if (t.reason() == null || t.reason().isEmpty()) return "exit " + t.exit();
        int colon = t.reason().indexOf(':');
        String head = colon > 0 ? t.reason().substring(0, colon) : t.reason();
        int comma = head.indexOf(',');
        return (comma > 0 ? head.substring(0, comma) : head).toLowerCase(Locale.ROOT);
    }

    private static Path keepTry(Path report, int n) throws IOException {
        if (!Files.isRegularFile(report)) return null;
        String name = report.getFileName().toString();
        int dot = name.indexOf('.');
        Path kept = report.resolveSibling(dot > 0 ? name.substring(0, dot) + ".try-" + n + name.substring(dot)
                : name + ".try-" + n);
        return Files.move(report, kept, StandardCopyOption.REPLACE_EXISTING);
    }
}
