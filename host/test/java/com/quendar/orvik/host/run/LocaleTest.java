package com.quendar.orvik.host.run;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.quendar.orvik.host.values.ExitCode;
import java.io.IOException;
import java.nio.charset.Charset;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.Map;
import java.util.regex.Pattern;
import java.util.stream.Stream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/**
 * Every number the host prints or writes has a point, whatever the user's
 * locale writes decimals with; file names outside ASCII work with no locale.
 */
class LocaleTest {
    // A digit, a comma, a digit: how German writes 14.48.
    private static final Pattern COMMA_DECIMAL = Pattern.compile("[0-9],[0-9]");

    @TempDir
    Path dir;

    // With no locale the test's own JVM may hold names in ASCII alone: sh
    // puts é (in octal) where an argument says @E@, for a run with no locale.
    private static final String NO_LOCALE = "e=$(printf '\\303\\251'); for a; do shift;"
            + " set -- \"$@\" \"$(printf '%s' \"$a\" | sed \"s/@E@/$e/g\")\"; done;"
            + " exec env -u LANG -u LC_ALL -u LC_CTYPE -u LC_MESSAGES \"$@\"";

    @Test
    void namesOutsideAsciiWorkWithNoLocaleSet() throws Exception {
        HostProcess.Run run = new HostProcess(dir, Map.of(), List.of("sh", "-c", NO_LOCALE, "sh"), null,
                List.of("--size", "64x64", "--frames", "3", "--png", "1", "--report", dir + "/@E@.jsonl",
                        "--out", dir + "/r@E@sultats")).finish();
        assertEquals(ExitCode.OK, run.exit(), run.all());
        assertTrue(run.stdout().contains("report in " + dir + "/\u00e9.jsonl\n"), run.all());
        assertTrue(run.stdout().contains("PNGs in " + dir + "/r\u00e9sultats: frame-0001.png"), run.all());

        HostProcess.Run pages = new HostProcess(dir, Map.of(), List.of("sh", "-c", NO_LOCALE, "sh"), null,
                List.of("report", dir + "/@E@.jsonl", "-o", dir + "/pag@E@/run.html")).finish();
        assertEquals(ExitCode.OK, pages.exit(), pages.all());
        assertEquals("orvik report: page in " + dir + "/pag\u00e9/run.html\n", pages.stdout(), pages.all());
        assertTrue(Files.size(listed(dir, "\u00e9.jsonl")) > 0);
        assertTrue(Files.size(listed(dir, "r\u00e9sultats").resolve("frame-0001.png")) > 0);
        assertTrue(Files.readString(listed(dir, "pag\u00e9").resolve("run.html")).contains("<html"));
    }

    // The file of this name in UTF-8 as a listing gives it: a test JVM with
    // no locale cannot make a path of the name, but reads the one it lists.
    private static Path listed(Path folder, String name) throws IOException {
        String shown = new String(name.getBytes(StandardCharsets.UTF_8),
                Charset.forName(System.getProperty("sun.jnu.encoding")));
        try (Stream<Path> files = Files.list(folder)) {
            return files.filter(f -> f.getFileName().toString().equals(shown)).findFirst()
                    .orElseThrow(() -> new AssertionError("no " + name + " in " + folder));
        }
    }

    @Test
    void aRunUnderAGermanLocalePrintsAndWritesDecimalPoints() throws Exception {
        Path report = dir.resolve("run.jsonl");
        Path page = dir.resolve("run.html");
        Path junit = dir.resolve("run.xml");
        HostProcess.Run run = new HostProcess(dir, Map.of("ORVIK_JAVA_OPTIONS",
                "-Xcheck:jni -Duser.language=de -Duser.country=DE"), List.of(), null,
                List.of("--size", "64x64", "--lifecycle", "soak:12", "--quiet", "--report", report.toString(),
                        "--html", page.toString(), "--junit", junit.toString())).finish();
        assertEquals(ExitCode.OK, run.exit(), run.all());
        assertTrue(run.stdout().contains(" ms each; resident memory "), run.all());
        for (String printed : List.of(run.stdout(), run.stderr())) {
            assertTrue(!COMMA_DECIMAL.matcher(printed).find(), "a decimal comma in:\n" + run.all());
        }
        // The page's numbers; its text has no list of numbers written with commas between them.
        for (Path file : List.of(report, page, junit)) {
            String text = Files.readString(file).replaceAll("\"command\":\\[[^]]*]", "");
            assertTrue(!COMMA_DECIMAL.matcher(text.replaceAll("[0-9]+(,[0-9]+){2,}", "")).find(),
                    "a decimal comma in " + file);
        }
    }
}
