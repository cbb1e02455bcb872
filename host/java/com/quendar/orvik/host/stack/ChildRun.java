package com.quendar.orvik.host.stack;

import com.quendar.orvik.host.output.Report;
import com.quendar.orvik.host.output.RunNote;
import com.quendar.orvik.host.output.WriteFailedException;
import com.quendar.orvik.host.process.ParentLink;
import com.quendar.orvik.host.process.Signals;
import com.quendar.orvik.host.report.NotAReportException;
import com.quendar.orvik.host.report.RunReport;
import com.quendar.orvik.host.values.Expectations;
import com.quendar.orvik.host.values.GlStack;
import com.quendar.orvik.host.values.RunOptions;
import com.quendar.orvik.host.values.Verdict;
import java.io.IOException;
import java.io.PrintStream;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Locale;
import java.util.Map;
import java.util.concurrent.TimeUnit;

/**
 * One try of a --gl run: the host in a process of its own on a stack, its
 * report held for it, and the end of a run that could not say its verdict
 * (killed after a signal, or dead of one) told for it.
 */
final class ChildRun {
    /** The names of the signals a run can die of, by number. */
    private static final Map<Integer, String> SIGNALS = Map.ofEntries(Map.entry(1, "SIGHUP"), Map.entry(2, "SIGINT"),
            Map.entry(3, "SIGQUIT"), Map.entry(4, "SIGILL"), Map.entry(5, "SIGTRAP"), Map.entry(6, "SIGABRT"),
            Map.entry(7, "SIGBUS"), Map.entry(8, "SIGFPE"), Map.entry(9, "SIGKILL"), Map.entry(10, "SIGUSR1"),
            Map.entry(11, "SIGSEGV"), Map.entry(12, "SIGUSR2"), Map.entry(13, "SIGPIPE"), Map.entry(14, "SIGALRM"),
            Map.entry(15, "SIGTERM"), Map.entry(24, "SIGXCPU"), Map.entry(25, "SIGXFSZ"), Map.entry(31, "SIGSYS"));
    /** How long past its own grace a run has to end once a signal is passed on to it, before it is killed. */
    private static final int KILL_AFTER_SECONDS = 10;

    private final List<String> hostCommand;
    private final PrintStream out;
    private final PrintStream err;
    private volatile Process running; // the run on a stack now, to pass a signal on to
    private Expectations expectations = Expectations.NONE;
    private RunOptions.Surface surface = RunOptions.Surface.HEADLESS;

    ChildRun(List<String> hostCommand, PrintStream out, PrintStream err) {
        this.hostCommand = hostCommand;
        this.out = out;
        this.err = err;
    }

    /** What a run that cannot say its verdict is judged by: the run's --expect, on its surface. */
    void judgedBy(Expectations expectations, RunOptions.Surface surface) {
        this.expectations = expectations;
        this.surface = surface;
    }

    /** Passes a signal on to the run on a stack now, if there is one. */
    void pass(Signals.Received signal) {
        Process run = running;
        if (run != null) ParentLink.pass(run.getOutputStream(), signal);
    }

    /** How a try ended: its exit status, and the reason of its verdict (null when it said none). */
    record Try(int exit, String reason) {}


    static String who(GlStack stack) {
        return stack != null ? "--gl " + stack.name() : "--retry";
    }

    // A report that cannot be read (the run died before its first line) leaves
    // the table the run's exit status; the run has said what went wrong.
    static RunReport readReport(Path file) {
        try {
            return Files.exists(file) ? RunReport.read(file) : null;
        } catch (IOException | NotAReportException e) {
            return null;
        }
    }

    // A child's environment: the stack's own variables in place of ours (none
    // given: ours as they are), and the link that says a parent reads it.
    static Map<String, String> childEnvironment(ProcessBuilder builder, GlStack stack) {
        Map<String, String> env = builder.environment();
        if (stack != null) {
            env.keySet().removeAll(GlStacks.variables());
            env.putAll(stack.env());
            env.put(StackRuns.STACK_VARIABLE, stack.name());
        }
        env.put(ParentLink.VARIABLE, "1");
        return env;
    }

    // The child gets the stack's variables and none of another stack's; its
    // output is the user's, its input a link that passes on a signal and
    // ends with this process. Its report is held for it here until its
    // summary is in. One it does not end in time after a signal, and one
    // that dies without its verdict, is told of here.
    Try start(GlStack stack, List<String> args, Path out, Path report, List<String> earlier)
            throws IOException {
        List<String> command = new ArrayList<>(hostCommand);
        command.addAll(args);
        ProcessBuilder builder = new ProcessBuilder(command).redirectOutput(ProcessBuilder.Redirect.INHERIT)
                .redirectError(ProcessBuilder.Redirect.INHERIT);
        Map<String, String> env = childEnvironment(builder, stack);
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
