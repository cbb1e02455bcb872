package com.quendar.orvik.host.cli;

import com.quendar.orvik.host.report.Baseline;
import com.quendar.orvik.host.report.ReportFiles;
import com.quendar.orvik.host.report.RunReport;
import com.quendar.orvik.host.stack.GlStacks;
import com.quendar.orvik.host.values.ExitCode;
import java.io.IOException;
import java.io.PrintWriter;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import picocli.CommandLine;

/** orvik report --baseline OLD... NEW...: what changed since the baseline, a line each, and its page. */
final class BaselineCommand {
    private BaselineCommand() {}

    static int run(CommandLine commandLine) {
        PrintWriter out = commandLine.getOut();
        PrintWriter err = commandLine.getErr();
        List<Path> old = Commands.value(commandLine, Commands.BASELINE);
        List<Path> now = Commands.positional(commandLine);
        double minChange = Commands.value(commandLine, Commands.MIN_CHANGE);
        if (!(minChange >= 0) || Double.isInfinite(minChange)) {
            err.println("orvik report: " + Commands.MIN_CHANGE + " " + minChange + " is not a percentage of 0 or more");
            return ExitCode.USAGE;
        }
        List<Path> files = new ArrayList<>(old);
        files.addAll(now);
        List<RunReport> runs = ReportCommand.read(files, err);
        if (runs == null) return ExitCode.USAGE;
        List<RunReport> newRuns = runs.subList(old.size(), runs.size());
        Baseline baseline = Baseline.of(runs.subList(0, old.size()), newRuns, minChange);
        for (Baseline.Change c : baseline.changes()) out.println(c.line());
        Path html = Commands.value(commandLine, "--html");
        Path junit = Commands.value(commandLine, Commands.JUNIT);
        try {
            if (html != null) {
                ReportFiles.writeBaseline(baseline, html);
                out.println("orvik report: page in " + html.toAbsolutePath().normalize());
            }
            if (junit != null) {
                ReportFiles.writeJunit(newRuns, junit, GlStacks::nameOfRenderer);
                out.println("orvik report: JUnit XML in " + junit.toAbsolutePath().normalize());
            }
        } catch (IOException e) {
            err.println("orvik report: cannot write " + ReportFiles.describe(e));
            return ExitCode.OUTPUT;
        }
        if (out.checkError()) {
            err.println("orvik report: cannot write the standard output");
            return ExitCode.OUTPUT;
        }
        if (baseline.changes().isEmpty()) {
            err.println("orvik report: no change against the baseline in " + baseline.pairs().size() + " run"
                    + (baseline.pairs().size() == 1 ? "" : "s"));
        }
        return baseline.regressed() ? ExitCode.FAILED : ExitCode.OK;
    }
}
