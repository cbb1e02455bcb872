package com.quendar.orvik.host.output;

import java.io.IOException;
import java.nio.file.FileSystemException;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;

/**
 * The folders a run makes for its outputs, each missing folder of a path one
 * by one, so that a run refused before it writes anything takes away what it
 * made: a path too long for the system leaves no half of itself behind.
 */
public final class OutputFolders {
    private final List<Path> made = new ArrayList<>();

    /**
     * Makes the folder and those above it that are missing; with a file name,
     * makes that file in it and removes it again, which shows that the run's
     * longest name fits.
     */
    public void make(Path folder, String longestName) throws IOException {
        List<Path> missing = new ArrayList<>();
        for (Path p = folder.toAbsolutePath(); !Files.exists(p, LinkOption.NOFOLLOW_LINKS); p = p.getParent()) {
            missing.add(0, p);
        }
        for (Path p : missing) {
            Files.createDirectory(p);
            made.add(p);
        }
        if (longestName == null) return;
        try {
            // Another run's sweep may take the unlocked name first.
            Files.deleteIfExists(Files.createFile(folder.resolve(longestName)));
        } catch (FileSystemException e) {
            // The name tried is a temporary one: the folder is what is said.
            throw new FileSystemException(folder.toString(), null, AtomicFile.reason(e));
        }
    }

    /** Removes the folders made, deepest first; they are empty, as nothing was written yet. */
    public void removeMade() {
        for (int i = made.size() - 1; i >= 0; i--) {
            try {
                Files.delete(made.get(i));
            } catch (IOException e) {
                return; // not empty after all: what is in it stays, and the folders above it
            }
        }
        made.clear();
    }
}
