package com.quendar.orvik.host.run;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.quendar.orvik.host.values.ExitCode;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.Map;
import java.util.regex.Pattern;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/** Every number the host prints or writes has a point, whatever the user's locale writes decimals with. */
class LocaleTest {
    // A digit, a comma, a digit: how German writes 14.48.
    private static final Pattern COMMA_DECIMAL = Pattern.compile("[0-9],[0-9]");

    @TempDir
    Path dir;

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
