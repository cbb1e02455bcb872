package com.quendar.orvik.host.cli;

import com.quendar.orvik.host.output.WriteFailedException;
import com.quendar.orvik.host.report.NotAReportException;
import com.quendar.orvik.host.report.ReportFiles;
import com.quendar.orvik.host.report.RunReport;
import com.quendar.orvik.host.stack.GlStacks;
import com.quendar.orvik.host.values.ExitCode;
import java.io.IOException;
import java.io.OutputStream;
import java.io.PrintWriter;
import java.nio.charset.Charset;
import java.nio.file.Path;
import java.util.List;
import java.util.concurrent.Callable;
import picocli.CommandLine;

/** orvik report: a page, JUnit XML or both from the JSON-lines reports of earlier runs. */
final class ReportCommand implements Callable<Integer> {
    private CommandLine commandLine; // its options once parsed (see Commands), and where errors go
    private OutputStream stdout; // itself: picocli's PrintWriter drops a failed write's reason

    /** The command line it is the report command of, with its stderr, and stdout as Main has it. */
    void runsUnder(CommandLine commandLine, OutputStream stdout) {
        this.commandLine = commandLine;
        this.stdout = stdout;
    }

    /**
     * The reports, read in one list so that a heap too small names all it
     * holds; null once what is wrong with one is said on err. A frame line
     * that repeats is said, and counted once.
     */
    static List<RunReport> read(List<Path> files, PrintWriter err) {
        List<RunReport> runs;
        try {
            runs = ReportFiles.read(files);
        } catch (NotAReportException e) {
            err.println("orvik report: " + e.getMessage());
            return null;
        } catch (IOException e) {
            err.println("orvik report: cannot read " + ReportFiles.describe(e));
            return null;
        }
        for (RunReport run : runs) {
            if (run.repeatedLines() == 0) continue;
            err.println("orvik report: " + run.file() + ": " + run.repeatedLines() + " frame line"
                    + (run.repeatedLines() == 1 ? "" : "s") + " repeat a frame already there (the first: frame "
                    + run.firstRepeated() + "), each counted once");
        }
        return runs;
    }

    @Override
    public Integer call() {
        if (Commands.given(commandLine, Commands.BASELINE)) return BaselineCommand.run(commandLine);
        PrintWriter err = commandLine.getErr();
        List<Path> reports = Commands.positional(commandLine);
        Path html = Commands.value(commandLine, "--html");
        Path junit = Commands.value(commandLine, "--junit");
        if (html == null && junit == null) {
            err.println("orvik report: nothing to write: give -o FILE, --junit FILE or both (see --help)");
            return ExitCode.USAGE;
        }
        List<RunReport> runs = read(reports, err);
        if (runs == null) return ExitCode.USAGE;
        // A stdout that fails leaves the pages to be written all the same.
        IOException[] stdoutFailed = {null};
        try {
            ReportFiles.writePages(runs, html, junit, GlStacks::nameOfRenderer, written -> {
                if (stdoutFailed[0] != null) return;
                try {
                    stdout.write(("orvik report: " + written + "\n").getBytes(Charset.defaultCharset()));
                    stdout.flush();
                } catch (IOException e) {
                    stdoutFailed[0] = e;
                }
            });
        } catch (IOException e) {
            err.println("orvik report: cannot write " + ReportFiles.describe(e));
            return ExitCode.OUTPUT;
        }
        if (stdoutFailed[0] != null) {
            err.println("orvik report: " + new WriteFailedException("the standard output", stdoutFailed[0]).getMessage());
            return ExitCode.OUTPUT;
        }
        return ExitCode.OK;
    }
}
