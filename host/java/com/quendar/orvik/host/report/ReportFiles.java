package com.quendar.orvik.host.report;

import com.quendar.orvik.host.output.AtomicFile;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.FileSystemException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Locale;
import java.util.function.Consumer;
import java.util.function.Function;
import java.util.function.Supplier;

/** Reads reports and writes the page and the JUnit XML made of them, each whole or not at all. */
public final class ReportFiles {
    private ReportFiles() {}

    /** NotAReportException names the first file that is not an orvik report, or too large to read. */
    public static List<RunReport> read(List<Path> files) throws IOException {
        List<RunReport> runs = new ArrayList<>();
        for (Path f : files) {
            try {
                runs.add(RunReport.read(f));
            } catch (OutOfMemoryError e) {
                int others = runs.size();
                runs.clear(); // room to make the message in
                throw new NotAReportException(f + " is too large to read in " + heap() + " of heap"
                        + (others > 0 ? " beside " + others + " other reports" : "")
                        + " (ORVIK_JAVA_OPTIONS=-Xmx... gives the JVM more)");
            }
        }
        return runs;
    }

    public static void writeHtml(List<RunReport> runs, Path file) throws IOException {
        write(file, () -> HtmlPage.of(runs));
    }

    /** stackOf as JunitXml.of takes it. */
    public static void writeJunit(List<RunReport> runs, Path file, Function<String, String> stackOf) throws IOException {
        write(file, () -> JunitXml.of(runs, stackOf));
    }

    public static void writeBaseline(Baseline baseline, Path file) throws IOException {
        write(file, () -> BaselinePage.of(baseline));
    }

    /**
     * The page at html and the XML at junit, either null for none; told gets
     * "page in FILE" or "JUnit XML in FILE" as each is written; stackOf as JunitXml.of takes it.
     */
    public static void writePages(List<RunReport> runs, Path html, Path junit, Function<String, String> stackOf,
            Consumer<String> told) throws IOException {
        if (html != null) {
            writeHtml(runs, html);
            told.accept("page in " + html.toAbsolutePath().normalize());
        }
        if (junit != null) {
            writeJunit(runs, junit, stackOf);
            told.accept("JUnit XML in " + junit.toAbsolutePath().normalize());
        }
    }

    /** The file and the reason, as one line. */
    public static String describe(IOException e) {
        if (e instanceof FileSystemException f) {
            return f.getFile() + ": " + (f.getReason() != null ? f.getReason() : e.getClass().getSimpleName()
                    .replace("Exception", "").replaceAll("([a-z])([A-Z])", "$1 $2").toLowerCase(Locale.ROOT));
        }
        return e.getMessage();
    }

    private static String heap() {
        return Runtime.getRuntime().maxMemory() / (1024 * 1024) + " MB";
    }

    private static void write(Path file, Supplier<String> made) throws IOException {
        String text;
        try {
            text = made.get();
        } catch (OutOfMemoryError e) {
            throw new FileSystemException(file.toString(), null, "too large to make in " + heap() + " of heap");
        }
        Path folder = file.toAbsolutePath().getParent();
        Files.createDirectories(folder);
        AtomicFile.removeStale(folder, file.getFileName().toString()::equals);
        AtomicFile.write(file, out -> out.write(text.getBytes(StandardCharsets.UTF_8)));
    }
}
