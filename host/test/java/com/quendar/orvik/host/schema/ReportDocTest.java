package com.quendar.orvik.host.schema;

import static org.junit.jupiter.api.Assertions.assertEquals;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.List;
import java.util.stream.Collectors;
import org.junit.jupiter.api.Test;

/** docs/reports.md lists every event's fields as the records have them, and nothing else. */
class ReportDocTest {
    private static final String HEADING = "### Every event's fields";

    // `name`, `name`? for one left out when null, `name` (...) for an object's own.
    private static String fields(Class<?> record) {
        return ReportJson.fields(record).stream().map(f -> {
            String field = "`" + f.name() + "`" + (f.leftOut() != null ? "?" : "");
            return f.type().isRecord() ? field + " (" + fields(f.type()) + ")" : field;
        }).collect(Collectors.joining(", "));
    }

    @Test
    void theDocListsEachEventsFieldsInTheirOrder() throws IOException {
        List<String> doc = Files.readAllLines(Path.of(System.getProperty("orvik.sourceDir"), "docs", "reports.md"));
        int from = doc.indexOf(HEADING);
        List<String> rows = doc.subList(from + 1, doc.size()).stream().dropWhile(l -> !l.startsWith("|"))
                .takeWhile(l -> l.startsWith("|")).skip(2).toList();
        List<String> records = Arrays.stream(Event.values())
                .map(e -> "| `" + e.word() + "` | " + fields(e.type()) + " |").toList();
        assertEquals(String.join("\n", records), String.join("\n", rows), "the table under " + HEADING);
    }
}
