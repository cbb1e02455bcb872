package com.quendar.orvik.host.cli;

import com.quendar.orvik.host.values.ExitCode;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import picocli.AutoComplete;

/** Writes the bash completion for orvik, made by picocli from the options; the build runs it. */
public final class Completion {
    private Completion() {}

    public static void main(String[] args) throws IOException {
        if (args.length != 1) {
            System.err.println("usage: Completion FILE");
            System.exit(ExitCode.USAGE);
        }
        Files.writeString(Path.of(args[0]), AutoComplete.bash("orvik", Main.model()), StandardCharsets.UTF_8);
    }
}
