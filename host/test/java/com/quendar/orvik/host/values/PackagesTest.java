package com.quendar.orvik.host.values;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.TreeMap;
import java.util.TreeSet;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import java.util.stream.Stream;
import org.junit.jupiter.api.Test;

/** The host's packages import one way: no cycle among them, and the shared values at the bottom. */
class PackagesTest {
    private static final String HOST = "com.quendar.orvik.host.";
    private static final Pattern IMPORT = Pattern.compile("^import (?:static )?com\\.quendar\\.orvik\\.host\\.([a-z]+)\\.",
            Pattern.MULTILINE);

    // Each package and the host packages its sources import.
    private static Map<String, Set<String>> imports() throws IOException {
        Path root = Path.of(System.getProperty("orvik.sourceDir"), "host", "java", "com", "quendar", "orvik", "host");
        Map<String, Set<String>> graph = new TreeMap<>();
        try (Stream<Path> files = Files.walk(root)) {
            for (Path file : files.filter(f -> f.toString().endsWith(".java")).toList()) {
                String pkg = root.relativize(file.getParent()).toString().replace('/', '.');
                Set<String> imported = graph.computeIfAbsent(pkg, p -> new TreeSet<>());
                Matcher m = IMPORT.matcher(Files.readString(file));
                while (m.find()) {
                    if (!m.group(1).equals(pkg)) imported.add(m.group(1));
                }
            }
        }
        return graph;
    }

    @Test
    void importsFormNoCycleAndValuesImportsNoOtherPackage() throws IOException {
        Map<String, Set<String>> graph = imports();
        assertTrue(graph.size() > 5, "packages found: " + graph.keySet());
        assertEquals(Set.of(), graph.get("values"), HOST + "values imports");
        for (String start : graph.keySet()) {
            List<String> cycle = cycleFrom(start, start, graph, new ArrayList<>(List.of(start)), new TreeSet<>());
            assertEquals(List.of(), cycle, "a cycle of imports among " + HOST + "*");
        }
    }

    // A path of imports from pkg back to start, empty when there is none.
    private static List<String> cycleFrom(String start, String pkg, Map<String, Set<String>> graph, List<String> path,
            Set<String> seen) {
        for (String next : graph.getOrDefault(pkg, Set.of())) {
            if (next.equals(start)) {
                List<String> cycle = new ArrayList<>(path);
                cycle.add(start);
                return cycle;
            }
            if (seen.add(next)) {
                path.add(next);
                List<String> found = cycleFrom(start, next, graph, path, seen);
                if (!found.isEmpty()) return found;
                path.remove(path.size() - 1);
            }
        }
        return List.of();
    }
}
