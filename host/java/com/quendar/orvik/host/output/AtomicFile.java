package com.quendar.orvik.host.output;

import java.io.BufferedOutputStream;
import java.io.IOException;
import java.io.OutputStream;
import java.nio.channels.Channels;
import java.nio.channels.FileChannel;
import java.nio.channels.FileLock;
import java.nio.channels.OverlappingFileLockException;
import java.nio.file.DirectoryStream;
import java.nio.file.FileAlreadyExistsException;
import java.nio.file.FileSystemException;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.NoSuchFileException;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.nio.file.StandardOpenOption;
import java.nio.file.attribute.BasicFileAttributes;
import java.util.Locale;
import java.util.function.Predicate;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * A file written under a hidden temporary name in its folder and renamed
 * into place once whole, so that a reader never sees half of it; a write that
 * fails takes its temporary file away. A device, FIFO or socket is written in
 * place instead: renaming onto it would put a regular file where the node
 * was. Errors name the file asked for, never the temporary one.
 *
 * <p>The writer holds a lock on its temporary file until it is renamed. The
 * system lets go of a process's locks when it dies, however it dies, so a
 * temporary file whose lock can be taken has no writer left: unlike the pid
 * in its name, a lock is not fooled by a pid used again or one seen from
 * another pid namespace.
 */
public final class AtomicFile {
    private AtomicFile() {}

    private static final Pattern TEMPORARY = Pattern.compile("\\.(.+)\\.([0-9]+)\\.part");
    // A stale file removed between our creating the name and locking it makes us create it anew.
    private static final int ATTEMPTS = 3;

    /** What goes into the file. */
    public interface Content {
        void writeTo(OutputStream out) throws IOException;
    }

    /** The name a file is written under before it is renamed to its own. */
    public static String temporaryName(String name) {
        return "." + name + "." + ProcessHandle.current().pid() + ".part";
    }

    /** The name a temporary name stands for, or null if it is none. */
    static String finalName(String temporary) {
        Matcher m = TEMPORARY.matcher(temporary);
        return m.matches() ? m.group(1) : null;
    }

    /**
     * Writes the file whole or not at all; its folder must be there. Throws
     * FileSystemException naming the file and the system's reason.
     */
    public static void write(Path file, Content content) throws IOException {
        if (isNode(file)) {
            inPlace(file, content);
            return;
        }
        Path temporary = file.resolveSibling(temporaryName(file.getFileName().toString()));
        try {
            for (int attempt = 0; attempt < ATTEMPTS; attempt++) {
                if (renamed(file, temporary, content)) return;
            }
            throw new FileSystemException(file.toString(), null, "its temporary file was removed while it was written");
        } catch (IOException e) {
            throw named(e, file, temporary);
        } finally {
            try {
                Files.deleteIfExists(temporary);
            } catch (IOException e) {
                // what went wrong before is what is said
            }
        }
    }

    /**
     * Removes the temporary files in folder whose writers are gone and whose
     * own names the filter takes; what cannot be looked at or removed stays.
     */
    public static void removeStale(Path folder, Predicate<String> names) {
        try (DirectoryStream<Path> found = Files.newDirectoryStream(folder, ".*.part")) {
            String own = "." + ProcessHandle.current().pid() + ".part";
            for (Path f : found) {
                String name = f.getFileName().toString();
                String of = finalName(name);
                // Ours are live, and closing a second channel on a file would let go of its writer's lock.
                if (of != null && !name.endsWith(own) && names.test(of)) removeIfStale(f);
            }
        } catch (IOException | RuntimeException e) {
            // a folder that cannot be listed keeps what is in it
        }
    }

    // False when the temporary file was taken away before we held its lock.
    private static boolean renamed(Path file, Path temporary, Content content) throws IOException {
        try (FileChannel channel = create(temporary)) {
            channel.lock();
            if (!Files.exists(temporary, LinkOption.NOFOLLOW_LINKS)) return false;
            OutputStream out = new BufferedOutputStream(Channels.newOutputStream(channel), 1 << 16);
            content.writeTo(out);
            out.flush();
            // Renamed under the lock: a temporary file unlocked for a moment could be taken for a dead writer's.
            Files.move(temporary, file, StandardCopyOption.ATOMIC_MOVE, StandardCopyOption.REPLACE_EXISTING);
            return true;
        }
    }

    // A dead run of the same pid may have left the name: it goes if it is stale.
    private static FileChannel create(Path temporary) throws IOException {
        try {
            return FileChannel.open(temporary, StandardOpenOption.CREATE_NEW, StandardOpenOption.WRITE);
        } catch (FileAlreadyExistsException e) {
            removeIfStale(temporary);
            return FileChannel.open(temporary, StandardOpenOption.CREATE_NEW, StandardOpenOption.WRITE);
        }
    }

    private static void removeIfStale(Path temporary) {
        try {
            if (!Files.isRegularFile(temporary, LinkOption.NOFOLLOW_LINKS)) return;
            try (FileChannel channel = FileChannel.open(temporary, StandardOpenOption.READ, StandardOpenOption.WRITE,
                    LinkOption.NOFOLLOW_LINKS)) {
                FileLock lock = channel.tryLock();
                // Removed while held, so that a writer that locks it next sees it gone.
                if (lock != null) Files.deleteIfExists(temporary);
            }
        } catch (IOException | OverlappingFileLockException e) {
            // in use, or not ours to remove
        }
    }

    // Anything there that is neither a regular file nor a folder, after links.
    private static boolean isNode(Path file) {
        try {
            BasicFileAttributes a = Files.readAttributes(file, BasicFileAttributes.class);
            return a.isOther();
        } catch (IOException e) {
            return false;
        }
    }

    private static void inPlace(Path file, Content content) throws IOException {
        try (OutputStream out = new BufferedOutputStream(Channels.newOutputStream(FileChannel.open(file,
                StandardOpenOption.WRITE)), 1 << 16)) {
            content.writeTo(out);
        } catch (IOException e) {
            throw named(e, file, null);
        }
    }

    // The exception as one about file, with the system's reason.
    private static IOException named(IOException e, Path file, Path temporary) {
        if (e instanceof FileSystemException f && (temporary == null || !temporary.toString().equals(f.getFile())
                && !temporary.toString().equals(f.getOtherFile()))) {
            return e; // about the file itself or its folder
        }
        FileSystemException named = new FileSystemException(file.toString(), null, reason(e));
        named.initCause(e);
        return named;
    }

    /** The system's reason alone, without the path. */
    static String reason(IOException e) {
        if (e instanceof FileSystemException f) {
            if (f.getReason() != null) return f.getReason();
            if (e instanceof NoSuchFileException) return "No such file or directory";
            return e.getClass().getSimpleName().replace("Exception", "").replaceAll("([a-z])([A-Z])", "$1 $2")
                    .toLowerCase(Locale.ROOT);
        }
        return e.getMessage() != null ? e.getMessage() : e.getClass().getSimpleName();
    }
}
