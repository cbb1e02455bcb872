package com.quendar.orvik.host.output;

import com.quendar.orvik.host.values.ExitCode;
import com.quendar.orvik.host.values.RunOptions;

import java.io.File;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;

/**
 * The folder and the file a run writes, checked before either is made, so
 * that a run refused for one of them leaves nothing behind. A folder not
 * there yet is made in the nearest folder above it that is.
 */
public final class OutputPaths {
    private OutputPaths() {}

    /**
     * Refuses the run whose outputs cannot be made: --out (where --verify
     * writes a rejected frame's images, and the PNGs go) and --report as usage
     * errors, --html and --junit as an output's.
     */
    public static void check(RunOptions options) {
        String problem = options.verify() || options.wantsAnyPng() ? folderProblem(options.out()) : null;
        if (problem != null) throw new RunOptions.Refused("--out " + options.out() + ": " + problem, ExitCode.USAGE);
        check("--report", options.asked().report(), ExitCode.USAGE);
        check("--html", options.asked().html(), ExitCode.OUTPUT);
        check("--junit", options.asked().junit(), ExitCode.OUTPUT);
    }

    private static void check(String option, Path file, int exitCode) {
        String problem = file != null ? fileProblem(file) : null;
        if (problem != null) throw new RunOptions.Refused(option + " " + file + ": " + problem, exitCode);
    }

    /** Why the folder cannot be made or written in, or null when it can. */
    static String folderProblem(Path folder) {
        Path existing = folder.toAbsolutePath();
        while (!Files.exists(existing, LinkOption.NOFOLLOW_LINKS)) existing = existing.getParent();
        if (!Files.isDirectory(existing)) return existing + " is not a folder";
        return writeProblem(existing);
    }

    /** Why the file cannot be written, its folder made if need be, or null when it can. */
    static String fileProblem(Path file) {
        if (Files.isDirectory(file)) return "it is a folder";
        if (Files.exists(file)) return Files.isWritable(file) ? null : "it is not writable";
        return folderProblem(file.toAbsolutePath().getParent());
    }

    // access() lets root write anywhere, /proc too, where no file can be
    // made: only making one shows that it can be. The name is the pid's and
    // the clock's, not File.createTempFile's: its SecureRandom is slow to
    // set up at a start. createNewFile fails as createTempFile does, in errno's words.
    private static String writeProblem(Path folder) {
        try {
            long pid = ProcessHandle.current().pid();
            File probe;
            do {
                String name = "orvik-" + pid + "-" + Long.toUnsignedString(System.nanoTime()) + ".probe";
                probe = new File(folder.toFile(), name);
            } while (!probe.createNewFile());
            Files.delete(probe.toPath());
            return null;
        } catch (IOException e) {
            return "cannot make a file in " + folder + ": " + e.getMessage();
        }
    }
}
