package com.quendar.orvik.host.stack;

import com.quendar.orvik.host.report.ReportFiles;
import com.quendar.orvik.host.report.RunReport;
import com.quendar.orvik.host.values.ExitCode;
import com.quendar.orvik.host.values.GlStack;
import java.io.IOException;
import java.io.PrintStream;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.Objects;
import java.util.Set;
import java.util.concurrent.TimeUnit;

/**
 * --gl: the host run again in a process of its own with a stack's
 * environment, since a process takes its GL from the environment when EGL
 * is first initialised and a JVM cannot portably change its own. hostCommand
 * runs this host (bin/orvik); the run on the stack is the same command line.
 */
public final class StackRuns {
    /** The variable a run on a stack is told its stack by, beside the stack's own. */
    public static final String STACK_VARIABLE = "ORVIK_GL_STACK";
    private static final Set<String> FILE_OPTIONS = Set.of("--report", "--html", "--junit");

    private final List<String> hostCommand;
    private final PrintStream out;
    private final PrintStream err;

    public StackRuns(List<String> hostCommand, PrintStream out, PrintStream err) {
        this.hostCommand = hostCommand;
        this.out = out;
        this.err = err;
    }

    /** Why the stack cannot run here, or null when it can. */
    public static String unavailable(GlStack stack) {
        List<String> missing = stack.missingPackages();
        // A server someone else runs serves virgl's clients as well as one of ours would.
        if (stack.hasServer() && VtestServer.served()) {
            Path program = Path.of(stack.server().get(0));
            stack.needs().stream().filter(n -> n.file().equals(program)).forEach(n -> missing.remove(n.pkg()));
        }
        if (missing.isEmpty()) return null;
        return String.join(", ", missing) + (missing.size() == 1 ? " is" : " are")
                + " not installed (scripts/setup.sh installs " + (missing.size() == 1 ? "it)" : "them)");
    }

    /** Whether this process runs on the stack already: its environment holds the stack's. */
    public static boolean selected(GlStack stack) {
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
                        : " (starts a vtest server of its own)";
            }
            out.printf("%-12s %s%n%-12s %s%n", stack.name(), state, "", stack.what());
        }
        return 0;
    }

    /** --gl NAME: the run again with the stack's environment; its exit status. */
    public int runOn(GlStack stack, List<String> args) throws IOException {
        return start(stack, args);
    }

    /**
     * --gl all: the run on every stack that can run here, one after another,
     * then the comparison page and the comparison table on stdout. 0 only
     * when every run passed and the page and the XML were written.
     */
    public int runAll(List<String> args) throws IOException {
        List<Row> rows = new ArrayList<>();
        for (GlStack stack : GlStacks.all()) {
            String why = unavailable(stack);
            if (why != null) {
                err.println("orvik: --gl all: " + stack.name() + " not available: " + why);
                rows.add(new Row(stack.name(), null, null, "not available"));
                continue;
            }
            err.println("orvik: --gl all: " + stack.name() + " (" + stack.what() + ")");
            List<String> stackArgs = argsFor(stack, args);
            int exit = start(stack, stackArgs);
            rows.add(new Row(stack.name(), readReport(stackArgs), exit, null));
        }
        boolean written = comparisonPage(rows, args);
        new Comparison(rows).print(out);
        boolean allPassed = rows.stream().allMatch(r -> r.absent() != null || r.exit() == 0);
        return !allPassed ? ExitCode.FAILED : written ? ExitCode.OK : ExitCode.OUTPUT;
    }

    // The stacks side by side: at --html FILE, else beside the stacks' folders
    // as DIR/compare.html; with --junit FILE, a test suite per stack there.
    // Each stack's own page and XML are FILE.STACK.EXT.
    private boolean comparisonPage(List<Row> rows, List<String> args) {
        List<RunReport> reports = rows.stream().map(Row::report).filter(Objects::nonNull).toList();
        if (reports.isEmpty()) return true;
        String html = value(args, "--html");
        String junit = value(args, "--junit");
        String folder = value(args, "--out");
        Path page = html != null ? Path.of(html) : Path.of(folder != null ? folder : "out", "compare.html");
        try {
            ReportFiles.writeHtml(reports, page);
            out.println("orvik: --gl all: the stacks side by side in " + page.toAbsolutePath().normalize());
            if (junit != null) {
                ReportFiles.writeJunit(reports, Path.of(junit));
                out.println("orvik: --gl all: JUnit XML, a test suite per stack, in "
                        + Path.of(junit).toAbsolutePath().normalize());
            }
            return true;
        } catch (IOException e) {
            err.println("orvik: --gl all: cannot write " + ReportFiles.describe(e));
            return false;
        }
    }

    // The value given to an option, as --name VALUE or --name=VALUE; null when not given.
    private static String value(List<String> args, String name) {
        for (int i = 0; i < args.size(); i++) {
            if (args.get(i).startsWith(name + "=")) return args.get(i).substring(name.length() + 1);
            if (args.get(i).equals(name) && i + 1 < args.size()) return args.get(i + 1);
        }
        return null;
    }

    /** A stack's line in the table: its run's report and exit status, or why it did not run. */
    record Row(String stack, RunReport report, Integer exit, String absent) {}

    // The same options, on one stack, with its outputs apart from the other stacks':
    // --out DIR/STACK, FILE.STACK.EXT for the files; the table is read from
    // each run's report, DIR/STACK/report.jsonl unless one was asked for.
    static List<String> argsFor(GlStack stack, List<String> args) {
        List<String> result = new ArrayList<>();
        boolean report = false;
        for (int i = 0; i < args.size(); i++) {
            String arg = args.get(i);
            String name = arg.contains("=") ? arg.substring(0, arg.indexOf('=')) : arg;
            boolean joined = arg.contains("=");
            if (!name.equals("--gl") && !name.equals("--out") && !FILE_OPTIONS.contains(name)) {
                result.add(arg);
                continue;
            }
            String value = joined ? arg.substring(arg.indexOf('=') + 1) : i + 1 < args.size() ? args.get(++i) : "";
            if (name.equals("--gl")) value = stack.name();
            else if (name.equals("--out")) value = Path.of(value).resolve(stack.name()).toString();
            else value = perStack(value, stack);
            report |= name.equals("--report");
            result.add(name);
            result.add(value);
        }
        if (!result.contains("--out")) {
            result.add("--out");
            result.add(Path.of("out", stack.name()).toString());
        }
        if (!report) {
            result.add("--report");
            result.add(Path.of(result.get(result.indexOf("--out") + 1), "report.jsonl").toString());
        }
        return result;
    }

    private static String perStack(String file, GlStack stack) {
        Path path = Path.of(file);
        String base = path.getFileName().toString();
        int dot = base.lastIndexOf('.');
        String named = dot > 0 ? base.substring(0, dot) + "." + stack.name() + base.substring(dot)
                : base + "." + stack.name();
        return path.resolveSibling(named).toString();
    }

    private static RunReport readReport(List<String> args) {
        Path file = Path.of(args.get(args.indexOf("--report") + 1));
        try {
            return Files.exists(file) ? RunReport.read(file) : null;
        } catch (IOException e) {
            return null;
        }
    }

    // The child gets the stack's variables and none of another stack's; its
    // output is the user's. A parent stopped by a signal stops it too and
    // waits for its summary.
    private int start(GlStack stack, List<String> args) throws IOException {
        List<String> command = new ArrayList<>(hostCommand);
        command.addAll(args);
        ProcessBuilder builder = new ProcessBuilder(command).inheritIO();
        Map<String, String> env = builder.environment();
        env.keySet().removeAll(GlStacks.variables());
        env.putAll(stack.env());
        env.put(STACK_VARIABLE, stack.name());
        Process child = builder.start();
        Thread stopper = new Thread(() -> {
            child.destroy();
            try {
                child.waitFor(10, TimeUnit.SECONDS);
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
            }
        });
        Runtime.getRuntime().addShutdownHook(stopper);
        try {
            return child.waitFor();
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            child.destroy();
            return ExitCode.SETUP;
        } finally {
            try {
                Runtime.getRuntime().removeShutdownHook(stopper);
            } catch (IllegalStateException e) {
                // the JVM is shutting down: the hook stops the child
            }
        }
    }
}
