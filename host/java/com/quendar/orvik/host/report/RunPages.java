package com.quendar.orvik.host.report;

import com.quendar.orvik.host.output.WriteFailedException;
import com.quendar.orvik.host.values.ExitCode;
import com.quendar.orvik.host.values.RunOptions;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.function.Consumer;
import java.util.function.Function;

/**
 * A run's --html and --junit, made of the report it wrote once it ends, as
 * orvik report makes them later. Without --report, that report is a
 * temporary one, removed once they are written.
 */
public final class RunPages {
    private RunPages() {}

    /**
     * The run's exit status, or OUTPUT when a page could not be written; result and error get one line each;
     * stackOf as JunitXml.of takes it.
     */
    public static int write(RunOptions options, int exit, Function<String, String> stackOf, Consumer<String> result,
            Consumer<String> error) {
        if (options.asked().html() == null && options.asked().junit() == null) return exit;
        try {
            return pages(options, exit, stackOf, result, error);
        } finally {
            if (!options.reportAsked()) deleteQuietly(options.report());
        }
    }

    // A run refused or not set up has written no report to make them of.
    private static int pages(RunOptions options, int exit, Function<String, String> stackOf, Consumer<String> result,
            Consumer<String> error) {
        if (exit == ExitCode.USAGE || exit == ExitCode.SETUP || exit == ExitCode.OUTPUT) return exit;
        try {
            List<RunReport> runs = ReportFiles.read(List.of(options.report()));
            if (!options.reportAsked()) runs.get(0).markTemporary();
            ReportFiles.writePages(runs, options.asked().html(), options.asked().junit(), stackOf,
                    written -> result.accept("orvik: " + written));
            return exit;
        } catch (IOException e) {
            error.accept("orvik: cannot write " + ReportFiles.describe(e));
            return ExitCode.OUTPUT;
        } catch (WriteFailedException e) {
            error.accept("orvik: " + e.getMessage());
            return ExitCode.OUTPUT;
        } catch (NotAReportException e) {
            // The run failed writing its report, and has said so.
            error.accept("orvik: no --html or --junit: " + e.getMessage());
            return exit == ExitCode.OK ? ExitCode.OUTPUT : exit;
        }
    }

    private static void deleteQuietly(Path file) {
        try {
            Files.deleteIfExists(file);
        } catch (IOException e) {
            // a temporary file in the page's folder: nothing to act on
        }
    }
}
