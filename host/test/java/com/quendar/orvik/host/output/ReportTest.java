package com.quendar.orvik.host.output;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;

import com.google.gson.JsonObject;
import com.google.gson.JsonParser;
import com.quendar.orvik.host.run.LogRouter;
import com.quendar.orvik.host.run.Printer;
import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.PrintStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/** The report file: lines a JSON reader takes whatever the log and the GL put in them, and whole ones only. */
class ReportTest {
    @TempDir
    Path dir;

    // A record as the platform log hands it over: bytes, here with control
    // characters, quotes and bytes that are not UTF-8 (a lone continuation
    // byte, a cut two-byte sequence, 0xff).
    @Test
    void aLogRecordWithControlCharactersAndInvalidUtf8IsOneLineThatParsesBack() throws IOException {
        byte[] text = {'a', 0x01, 0x1b, '[', '3', '1', 'm', '"', '\\', '\t', '\r', 0x7f, (byte) 0x80, 'b', (byte) 0xc3,
            (byte) 0xff, '\n'};
        byte[] tag = {'t', 0x00, 'g'};
        Path file = dir.resolve("report.jsonl");
        ByteArrayOutputStream printed = new ByteArrayOutputStream();
        PrintStream print = new PrintStream(printed, true, StandardCharsets.UTF_8);
        try (Report report = Report.open(file)) {
            new LogRouter(new Printer(print, print, false), report, true).record(4, tag, text);
        }
        List<String> lines = Files.readAllLines(file, StandardCharsets.UTF_8);
        assertEquals(1, lines.size(), "one line for the record:\n" + lines);
        assertFalse(lines.get(0).chars().anyMatch(c -> c < 0x20), "a raw control character in " + lines.get(0));
        JsonObject event = JsonParser.parseString(lines.get(0)).getAsJsonObject();
        assertEquals("t\u0000g", event.get("tag").getAsString());
        assertEquals("a\u0001\u001b[31m\"\\\t\r\u007f\ufffdb\ufffd\ufffd\n", event.get("text").getAsString(),
                "each byte that is not UTF-8 becomes U+FFFD, the rest is kept");
    }

    @Test
    void aReportThatCannotBeWrittenFailsNamingItAndTheSystemsReason() throws IOException {
        try (Report full = Report.open(Path.of("/dev/full"))) {
            WriteFailedException e = assertThrows(WriteFailedException.class, () -> full.log(0, 4, 'I', "tag", "text"));
            assertEquals("cannot write /dev/full: No space left on device", e.getMessage());
        }
    }
}
