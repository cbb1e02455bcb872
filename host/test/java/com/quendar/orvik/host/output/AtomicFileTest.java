package com.quendar.orvik.host.output;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStreamReader;
import java.nio.charset.StandardCharsets;
import java.nio.file.DirectoryStream;
import java.nio.file.FileSystemException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.ValueSource;

/** Files written whole under a temporary name, and nodes written in place. */
class AtomicFileTest {
    private static final byte[] TEXT = "<html>page</html>\n".getBytes(StandardCharsets.UTF_8);

    @TempDir
    Path dir;

    // A rename onto the node would leave a regular file where it was.
    @ParameterizedTest(name = "{0}")
    @ValueSource(strings = {"a character device", "a link to a character device", "a FIFO"})
    void aNodeIsWrittenInPlaceAndStaysANode(String what) throws Exception {
        Path node = dir.resolve("node");
        CompletableFuture<byte[]> read = null;
        if (what.equals("a FIFO")) {
            run("mkfifo", node.toString());
            read = CompletableFuture.supplyAsync(() -> {
                try {
                    return Files.readAllBytes(node);
                } catch (IOException e) {
                    throw new RuntimeException(e);
                }
            });
        } else {
            Path device = mknod("null", 3);
            if (what.startsWith("a link")) Files.createSymbolicLink(node, device);
            else Files.move(device, node);
        }
        AtomicFile.write(node, out -> out.write(TEXT));
        if (read != null) assertArrayEquals(TEXT, read.get(60, TimeUnit.SECONDS), "what the FIFO's reader got");
        assertFalse(Files.isRegularFile(node), what + " became a regular file");
        assertEquals(List.of(node.getFileName().toString()), names(dir).stream().filter(n -> !n.equals("null"))
                .toList(), "files beside it");
    }

    @Test
    void aNodeThatCannotTakeTheBytesFailsNamingItAndTheSystemsReason() throws Exception {
        Path full = mknod("full", 7);
        FileSystemException e = assertThrows(FileSystemException.class,
                () -> AtomicFile.write(full, out -> out.write(new byte[1 << 17])));
        assertEquals(full.toString(), e.getFile());
        assertEquals("No space left on device", e.getReason());
        assertFalse(Files.isRegularFile(full), "the device became a regular file");
    }

    // The temporary name is the one the system fails on; the user knows only the other.
    @ParameterizedTest(name = "{0}")
    @ValueSource(strings = {"a temporary name too long", "a folder in the way"})
    void aFailureNamesTheFileAskedForAndLeavesNoTemporary(String what) throws IOException {
        Path file;
        String reason;
        if (what.equals("a folder in the way")) {
            file = Files.createDirectory(dir.resolve("page.html"));
            Files.createFile(file.resolve("inside"));
            reason = "Is a directory";
        } else {
            file = dir.resolve("p".repeat(250) + ".html");
            reason = "File name too long";
        }
        FileSystemException e = assertThrows(FileSystemException.class, () -> AtomicFile.write(file,
                out -> out.write(TEXT)));
        assertEquals(file.toString(), e.getFile(), e.toString());
        assertEquals(null, e.getOtherFile(), e.toString());
        assertEquals(reason, e.getReason(), e.toString());
        assertFalse(e.getMessage().contains(".part"), e.getMessage());
        assertEquals(what.equals("a folder in the way") ? List.of("page.html") : List.of(), names(dir));
    }

    @Test
    void aWriteReplacesAFileWholeAndLeavesNothingBeside() throws IOException {
        Path file = Files.writeString(dir.resolve("page.html"), "old");
        // The name a dead run of this same pid left: it is no writer's now.
        Files.writeString(dir.resolve(AtomicFile.temporaryName("page.html")), "half");
        AtomicFile.write(file, out -> out.write(TEXT));
        assertArrayEquals(TEXT, Files.readAllBytes(file));
        assertEquals(List.of("page.html"), names(dir));
    }

    // A writer in another process holds the lock on its temporary file while it lives.
    @Test
    void aStaleTemporaryOfTheOutputGoesAndALiveWritersStays() throws Exception {
        Path live = dir.resolve(".page.html.4000001.part");
        Path dead = Files.createFile(dir.resolve(".page.html.4000002.part"));
        List<String> kept = List.of(".other.html.4000003.part", ".page.html.part", ".page.html.x.part",
                "page.html.4000004.part", AtomicFile.temporaryName("page.html"));
        for (String name : kept) Files.createFile(dir.resolve(name));
        Files.createFile(live);
        Process holder = holdLock(live);
        try {
            AtomicFile.removeStale(dir, "page.html"::equals);
            assertTrue(Files.exists(live), "a live writer's temporary file was removed");
            assertFalse(Files.exists(dead), "a dead writer's temporary file is still there");
            for (String name : kept) assertTrue(Files.exists(dir.resolve(name)), name + " is not a stale " + "page.html");
        } finally {
            holder.getOutputStream().close();
            assertTrue(holder.waitFor(60, TimeUnit.SECONDS), "the lock holder did not end");
        }
        AtomicFile.removeStale(dir, "page.html"::equals);
        assertFalse(Files.exists(live), "the temporary file of a writer that ended is still there");
    }

    // A JVM of its own, locking the file until its stdin closes.
    private Process holdLock(Path file) throws Exception {
        Path program = Files.writeString(Files.createDirectory(dir.resolve("hold")).resolve("Hold.java"), """
                import java.nio.channels.FileChannel;
                import java.nio.file.*;
                class Hold {
                    public static void main(String[] args) throws Exception {
                        try (FileChannel c = FileChannel.open(Path.of(args[0]), StandardOpenOption.WRITE)) {
                            c.lock();
                            System.out.println("held");
                            System.out.flush();
                            while (System.in.read() >= 0) {}
                        }
                    }
                }
                """);
        String java = ProcessHandle.current().info().command().orElse("java");
        Process p = new ProcessBuilder(java, program.toString(), file.toString()).redirectErrorStream(true).start();
        String line = new BufferedReader(new InputStreamReader(p.getInputStream(), StandardCharsets.UTF_8)).readLine();
        assertEquals("held", line, "the lock holder");
        return p;
    }

    private Path mknod(String name, int minor) throws Exception {
        assumeTrue("root".equals(System.getProperty("user.name")), "mknod needs root");
        Path node = dir.resolve(name);
        run("mknod", node.toString(), "c", "1", Integer.toString(minor));
        return node;
    }

    private static void run(String... command) throws Exception {
        Process p = new ProcessBuilder(command).inheritIO().start();
        assertTrue(p.waitFor(60, TimeUnit.SECONDS) && p.exitValue() == 0, String.join(" ", command));
    }

    private static List<String> names(Path folder) throws IOException {
        List<String> names = new ArrayList<>();
        try (DirectoryStream<Path> found = Files.newDirectoryStream(folder)) {
            found.forEach(f -> names.add(f.getFileName().toString()));
        }
        names.sort(null);
        return names;
    }
}
