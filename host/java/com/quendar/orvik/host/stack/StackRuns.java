package com.quendar.orvik.host.stack;

import com.quendar.orvik.host.output.Report;
import com.quendar.orvik.host.output.RunNote;
import com.quendar.orvik.host.process.ParentLink;
import com.quendar.orvik.host.process.Signals;
import com.quendar.orvik.host.output.WriteFailedException;
import com.quendar.orvik.host.report.NotAReportException;
import com.quendar.orvik.host.report.ReportFiles;
import com.quendar.orvik.host.report.RunReport;
import com.quendar.orvik.host.values.ExitCode;
import com.quendar.orvik.host.values.Expectations;
import com.quendar.orvik.host.values.GlStack;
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
import java.util.concurrent.TimeUnit;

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
    /** --gl all: every stack, and a stack not installed is a set-up error. */
    public static final String ALL = "all";
    /** --gl available: every stack that is installed. */
    public static final String AVAILABLE = "available";
    /** The names of the signals a run can die of, by number. */
    private static final Map<Integer, String> SIGNALS = Map.ofEntries(Map.entry(1, "SIGHUP"), Map.entry(2, "SIGINT"),
            Map.entry(3, "SIGQUIT"), Map.entry(4, "SIGILL"), Map.entry(5, "SIGTRAP"), Map.entry(6, "SIGABRT"),
            Map.entry(7, "SIGBUS"), Map.entry(8, "SIGFPE"), Map.entry(9, "SIGKILL"), Map.entry(10, "SIGUSR1"),
            Map.entry(11, "SIGSEGV"), Map.entry(12, "SIGUSR2"), Map.entry(13, "SIGPIPE"), Map.entry(14, "SIGALRM"),
            Map.entry(15, "SIGTERM"), Map.entry(24, "SIGXCPU"), Map.entry(25, "SIGXFSZ"), Map.entry(31, "SIGSYS"));
    /** How long past its own grace a run has to end once a signal is passed on to it, before it is killed. */
    private static final int KILL_AFTER_SECONDS = 10;

    private final List<String> hostCommand;
    private final Function<RunOptions.Asked, List<String>> arguments;
    private final Hints hints;
    private final PrintStream out;
    private final PrintStream err;
    private volatile Process running; // the run on a stack now, to pass a signal on to
    private int retries; // --retry
    private Expectations expectations = Expectations.NONE;
    private RunOptions.Surface surface = RunOptions.Surface.HEADLESS;

    public StackRuns(List<String> hostCommand, Function<RunOptions.Asked, List<String>> arguments, Hints hints,
            PrintStream out, PrintStream err) {
        this.hostCommand = hostCommand;
        this.arguments = arguments;
        this.hints = hints;
        this.out = out;
        this.err = err;
        Signals.listen(signal -> {
            Process run = running;
            if (run != null) ParentLink.pass(run.getOutputStream(), signal);
        });
    }

    /**
     * The run the options ask for: here, on the GL the environment selects,
     * when --gl names none or names the stack this process runs on already;
     * else in a process of its own on each stack named.
     */
    public int route(RunOptions options, IntSupplier here) {
        String gl = options.asked().gl();
        expectations = options.expectations();
        surface = options.surface();
        retries = options.retries();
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
                    : runAll(options.asked(), gl.equals(ALL));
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
    private String unavailable(GlStack stack) {
        List<String> missing = stack.missingPackages();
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
        List<Row> rows = new ArrayList<>();
        List<String> missing = new ArrayList<>();
        for (GlStack stack : GlStacks.all()) {
            if (Signals.first() != null) {
                rows.add(new Row(stack.name(), null, null, "not run: " + Signals.first().name()));
                continue;
            }
            if (Signals.first() != null) {
                rows.add(new Row(stack.name(), null, null, "not run: " + Signals.first().name()));
                continue;
            }
            String why = unavailable(stack);
            if (why != null) {
                err.println("orvik: --gl " + asked.gl() + ": " + stack.name() + " not available: " + why);
                rows.add(new Row(stack.name(), null, null, "not available"));
                missing.add(stack.name());
                continue;
            }
            // A stack that cannot draw to a compositor is none of the stacks a run on one can be.
            if (asked.surface() == RunOptions.Surface.WAYLAND && stack.noWayland() != null) {
                err.println("orvik: --gl " + asked.gl() + ": " + stack.name() + " not on Wayland: " + stack.noWayland());
                rows.add(new Row(stack.name(), null, null, "not on Wayland"));
                continue;
            }
            err.println("orvik: --gl " + asked.gl() + ": " + stack.name() + " (" + stack.what() + ")");
            RunOptions.Asked onStack = asked.onStack(stack.name());
            int exit = withRetries(stack, onStack).exit();
            rows.add(new Row(stack.name(), readReport(onStack.report()), exit, null));
        }
        boolean written = comparisonPage(rows, asked);
        new Comparison(rows).print(out);
        if (Signals.first() != null) return Signals.first().exitCode();
        int worst = worstExit(rows);
        if (worst != ExitCode.OK) return worst;
        if (all && !missing.isEmpty()) {
            err.println("orvik: --gl all: " + String.join(", ", missing) + " not run: not installed (--gl "
                    + AVAILABLE + " runs those that are)");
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
    private boolean comparisonPage(List<Row> rows, RunOptions.Asked asked) {
        List<RunReport> reports = rows.stream().map(Row::report).filter(Objects::nonNull).toList();
        if (reports.isEmpty()) return true;
        Path page = asked.html() != null ? asked.html() : asked.out().resolve("compare.html");
        try {
            ReportFiles.writeHtml(reports, page);
            out.println("orvik: --gl " + asked.gl() + ": the stacks side by side in " + page.toAbsolutePath().normalize());
            if (asked.junit() != null) {
                ReportFiles.writeJunit(reports, asked.junit(), GlStacks::nameOfRenderer);
                out.println("orvik: --gl " + asked.gl() + ": JUnit XML, a test suite per stack, in "
                        + asked.junit().toAbsolutePath().normalize());
            }
            return true;
        } catch (IOException e) {
            err.println("orvik: --gl " + asked.gl() + ": cannot write " + ReportFiles.describe(e));
            return false;
        }
    }

    /** A stack's line in the table: its run's report and exit status, or why it did not run. */
    record Row(String stack, RunReport report, Integer exit, String absent) {}

    // A report that cannot be read (the run died before its first line) leaves
    // the table the run's exit status; the run has said what went wrong.
    private static RunReport readReport(Path file) {
        try {
            return Files.exists(file) ? RunReport.read(file) : null;
        } catch (IOException | NotAReportException e) {
            return null;
        }
    }

    /** How a try ended: its exit status, and the reason of its verdict (null when it said none). */
    record Try(int exit, String reason) {}

    // A run that does not pass is run again, up to --retry more times, in a
    // fresh process that is told what the tries before came to; the report of
    // each try that did not pass is kept beside, as FILE.try-N.EXT. A usage
    // error or a signal is no flake: neither is run again.
    private Try withRetries(GlStack stack, RunOptions.Asked asked) throws IOException {
        List<String> earlier = new ArrayList<>();
        for (int n = 1; ; n++) {
            Try t = start(stack, arguments.apply(asked), asked.out(), asked.report(), earlier);
            if (t.exit() == ExitCode.OK || t.exit() == ExitCode.USAGE || n > retries || Signals.first() != null) return t;
            String came = sentence(t);
            earlier.add(came);
            Path kept = asked.report() != null ? keepTry(asked.report(), n) : null;
            err.println("orvik: " + who(stack) + ": try " + n + " of " + (retries + 1) + " came to " + came
                    + (kept != null ? " (its report: " + kept + ")" : "") + "; again in a fresh process");
        }
    }

    // "crash at frame 10": the start of the reason, as the verdict's word begins it.
    private static String sentence(Try t) {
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

    private static String who(GlStack stack) {
        return stack != null ? "--gl " + stack.name() : "--retry";
    }

    // The child gets the stack's variables and none of another stack's; its
    // output is the user's, its input a link that passes on a signal and
    // ends with this process. Its report is held for it here until its
    // summary is in. One it does not end in time after a signal, and one
    // that dies without its verdict, is told of here.
    private Try start(GlStack stack, List<String> args, Path out, Path report, List<String> earlier)
            throws IOException {
        List<String> command = new ArrayList<>(hostCommand);
        command.addAll(args);
        ProcessBuilder builder = new ProcessBuilder(command).redirectOutput(ProcessBuilder.Redirect.INHERIT)
                .redirectError(ProcessBuilder.Redirect.INHERIT);
        Map<String, String> env = builder.environment();
        if (stack != null) {
            env.keySet().removeAll(GlStacks.variables());
            env.putAll(stack.env());
            env.put(STACK_VARIABLE, stack.name());
        }
        env.put(ParentLink.VARIABLE, "1");
        if (!earlier.isEmpty()) env.put(ParentLink.EARLIER_TRIES, ParentLink.earlierTries(earlier));
        Path note = RunNote.create();
        if (note != null) env.put(RunNote.VARIABLE, note.toString());
        try (Report.Held held = report != null ? Report.hold(report) : null) {
            if (held != null) env.put(Report.HELD_VARIABLE, held.path());
            Process child = builder.start();
            running = child;
            try {
                // A signal that came before the run could hear it.
                Signals.Received signal = Signals.first();
                if (signal != null) ParentLink.pass(child.getOutputStream(), signal);
                boolean killed = awaitEnd(child);
                RunNote.Read read = RunNote.read(note);
                int exit = child.exitValue();
                if (killed) return ended(stack, Signals.first(), read, held);
                if (exit > 128 && read.said() == null) return crashed(stack, exit - 128, jvmReport(out, child.pid()), read, held);
                return new Try(exit, read.said());
            } finally {
                running = null;
                child.destroyForcibly();
            }
        } finally {
            if (note != null) Files.deleteIfExists(note);
        }
    }

    // Until the run ends, or for its grace and a little more once a signal was passed on: true when it is killed.
    private static boolean awaitEnd(Process child) {
        long deadline = Long.MAX_VALUE;
        while (true) {
            try {
                if (child.waitFor(100, TimeUnit.MILLISECONDS)) return false;
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
            }
            if (deadline == Long.MAX_VALUE && Signals.first() != null) {
                deadline = System.nanoTime() + TimeUnit.SECONDS.toNanos(Signals.GRACE_SECONDS + KILL_AFTER_SECONDS);
            }
            if (System.nanoTime() > deadline) {
                child.destroyForcibly();
                try {
                    child.waitFor();
                } catch (InterruptedException e) {
                    Thread.currentThread().interrupt();
                }
                return true;
            }
        }
    }

    // The run did not end after the signal passed on: its summary says so.
    private Try ended(GlStack stack, Signals.Received signal, RunNote.Read note, Report.Held held) {
        String reason = "interrupted by " + signal.describe() + ": the run did not end within "
                + (Signals.GRACE_SECONDS + KILL_AFTER_SECONDS) + " s of it, and was killed";
        err.println("orvik: " + who(stack) + ": " + reason);
        return told(stack, note, held, Verdict.INTERRUPTED, reason, signal.exitCode());
    }

    // What the run would have said had it lived: one line on stderr, the
    // summary in its report and the verdict on stdout. A fault in native code
    // is an abort once the JVM has written its error report.
    private Try crashed(GlStack stack, int signalNumber, Path jvmReport, RunNote.Read note, Report.Held held) {
        String signal = SIGNALS.getOrDefault(signalNumber, "signal " + signalNumber);
        String where = note.frame() > 0 ? "at frame " + note.frame() : note.frame() == 0 ? "in init"
                : note.frame() == RunNote.SETTING_UP ? "while EGL was set up" : "at a frame not known";
        String what = signal + (note.call() != null ? " in " + note.call().label() : "");
        if (Files.exists(jvmReport)) what += " after a fault in native code (the JVM's report: " + jvmReport.toAbsolutePath() + ")";
        else if (signal.equals("SIGABRT") && stack != null && stack.hasServer()) what += "; the driver aborted, as it does when its vtest server goes";
        else if (signal.equals("SIGABRT")) what += "; the driver aborted";
        String reason = Verdict.CRASH.word().toUpperCase(Locale.ROOT) + " " + where + ": " + what;
        err.println("orvik: " + who(stack) + ": the GL died " + where + ": " + what);
        return told(stack, note, held, Verdict.CRASH, reason, Verdict.CRASH.exitCode());
    }

    // The end of a run that could not say it: its report's summary and the
    // verdict on stdout, as --expect takes them; the status to exit with.
    private Try told(GlStack stack, RunNote.Read note, Report.Held held, Verdict verdict, String reason, int exit) {
        RunReport report = note.report() != null ? readReport(note.report()) : null;
        GlStack named = stack != null ? stack : report != null ? GlStacks.ofRenderer(report.setup().glRenderer()) : null;
        Expectations.Expected expected = named == null ? null : expectations.of(named.name(),
                Expectations.thisArch(), surface, report != null ? report.setup().configName() : null);
        endReport(note, held, verdict, reason, expected);
        out.println("orvik: verdict: " + Expectations.Expected.say(expected, verdict, reason));
        return new Try(expected == null ? exit : expected.exitCode(verdict, exit), reason);
    }

    // The launcher has the JVM write its error report into the run's --out
    // folder, or into the working folder when the run died before it made
    // --out: then it is moved to --out, where the run's files are.
    private static Path jvmReport(Path out, long pid) {
        Path name = Path.of("hs_err_pid" + pid + ".log");
        Path inOut = out.resolve(name);
        if (Files.exists(inOut) || !Files.exists(name)) return inOut;
        try {
            Files.createDirectories(out);
            return Files.move(name, inOut);
        } catch (IOException e) {
            return name;
        }
    }

    // The summary after the run's last whole line, through the lock held for it;
    // a temporary report for pages that cannot be made now is removed.
    private void endReport(RunNote.Read note, Report.Held held, Verdict verdict, String reason,
            Expectations.Expected expected) {
        if (note.report() == null) return;
        if (!note.reportAsked()) {
            try {
                Files.deleteIfExists(note.report());
            } catch (IOException e) {
                // nothing to act on
            }
            return;
        }
        try {
            if (held != null) held.appendSummary(verdict, reason, expected);
            else Report.appendSummary(note.report(), verdict, reason, expected);
        } catch (IOException | WriteFailedException e) {
            err.println("orvik: cannot end the report " + note.report() + " with the summary: " + e.getMessage());
        }
    }
}
