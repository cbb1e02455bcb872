package com.quendar.orvik.host.cli;

import com.quendar.orvik.host.report.NotAReportException;
import com.quendar.orvik.host.report.ReportFiles;
import com.quendar.orvik.host.report.RunReport;
import java.io.IOException;
import java.io.PrintWriter;
import java.nio.file.Path;
import java.util.List;
import java.util.concurrent.Callable;
import picocli.CommandLine.Command;
import picocli.CommandLine.Option;
import picocli.CommandLine.Parameters;

/** orvik report: a page, JUnit XML or both from the JSON-lines reports of earlier runs. */
@Command(name = "report", sortOptions = false, usageHelpAutoWidth = true,
        description = {"Makes a self-contained HTML page of one run's --report (verdict, GL strings, frame-time"
                + " plots, platform log, the PNGs written), or a comparison of several runs side by side, and/or"
                + " JUnit XML with a test suite per run.", ""},
        footerHeading = "%nExit status:%n",
        footer = {"  0  written (whatever the runs' verdicts)",
            "  2  usage error, or a file that is not an orvik report",
            "  4  the page or the XML could not be written"})
final class ReportCommand implements Callable<Integer> {
    // Where its lines go: the streams of the command line it runs under, given by Main.
    private PrintWriter out;
    private PrintWriter err;

    @Option(names = {"-h", "--help"}, usageHelp = true, description = "Show this help and exit.")
    boolean help;

    @Parameters(paramLabel = "REPORT", arity = "1..*", description = "JSON-lines reports of runs (--report FILE);"
            + " the first is the one the others are compared with.")
    List<Path> reports;

    @Option(names = {"-o", "--html"}, paramLabel = "FILE", description = "Write the HTML page here.")
    Path html;

    @Option(names = "--junit", paramLabel = "FILE", description = "Write JUnit XML here.")
    Path junit;

    void printTo(PrintWriter out, PrintWriter err) {
        this.out = out;
        this.err = err;
    }

    @Override
    public Integer call() {
        if (html == null && junit == null) {
            err.println("orvik report: nothing to write: give -o FILE, --junit FILE or both (see --help)");
            return ExitCode.USAGE;
        }
        List<RunReport> runs;
        try {
            runs = ReportFiles.read(reports);
        } catch (NotAReportException e) {
            err.println("orvik report: " + e.getMessage());
            return ExitCode.USAGE;
        } catch (IOException e) {
            err.println("orvik report: cannot read " + ReportFiles.describe(e));
            return ExitCode.USAGE;
        }
        try {
            if (html != null) {
                ReportFiles.writeHtml(runs, html);
                out.println("orvik report: page in " + html.toAbsolutePath().normalize());
            }
            if (junit != null) {
                ReportFiles.writeJunit(runs, junit);
                out.println("orvik report: JUnit XML in " + junit.toAbsolutePath().normalize());
            }
        } catch (IOException e) {
            err.println("orvik report: cannot write " + ReportFiles.describe(e));
            return ExitCode.OUTPUT;
        }
        return ExitCode.OK;
    }
}
