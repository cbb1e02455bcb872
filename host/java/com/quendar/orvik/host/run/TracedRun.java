package com.quendar.orvik.host.run;

import com.quendar.orvik.host.console.Printer;
import com.quendar.orvik.host.process.ParentLink;
import com.quendar.orvik.host.process.Signals;
import com.quendar.orvik.host.output.AtomicFile;
import com.quendar.orvik.host.values.ExitCode;
import com.quendar.orvik.host.values.TraceMarker;
import java.io.IOException;
import java.nio.file.FileSystemException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;

/**
 * --trace: the run again, in a process of its own with apitrace's EGL
 * wrapper preloaded, since a JVM cannot load it into itself before its GL.
 * The trace is written under a temporary name and renamed once the run has
 * ended and the trace is found whole; a signal is passed on to the run, which
 * ends after its frame and closes the trace.
 */
public final class TracedRun {
    private TracedRun() {}

    /**
     * Runs hostCommand with args under the tracer into trace; the run's exit
     * status. install says how to get apitrace.
     */
    public static int record(Path trace, List<String> hostCommand, List<String> args, Printer printer, String install) {
        String missing = Apitrace.missing();
        if (missing != null) {
            printer.error("orvik: --trace needs " + Apitrace.PACKAGE + ": " + missing + " (" + install + ")");
            return ExitCode.SETUP;
        }
        if (hostCommand.isEmpty()) {
            printer.error("orvik: --trace runs the host again under the tracer: start it with bin/orvik");
            return ExitCode.SETUP;
        }
        Path file = trace.toAbsolutePath().normalize();
        Path temporary = file.resolveSibling(AtomicFile.temporaryName(file.getFileName().toString()));
        List<String> command = new ArrayList<>(hostCommand);
        command.addAll(args);
        ProcessBuilder builder = new ProcessBuilder(command).redirectOutput(ProcessBuilder.Redirect.INHERIT);
        Map<String, String> env = builder.environment();
        String preload = env.get("LD_PRELOAD");
        env.put("LD_PRELOAD", Apitrace.wrapper() + (preload == null || preload.isEmpty() ? "" : " " + preload));
        env.put("TRACE_FILE", temporary.toString());
        env.put(TraceMarker.VARIABLE, temporary.toString());
        env.put(ParentLink.VARIABLE, "1");
        try {
            Files.createDirectories(file.getParent());
        } catch (IOException e) {
            String reason = e instanceof FileSystemException f && f.getReason() != null ? f.getReason() : e.toString();
            printer.error("orvik: --trace " + trace + ": cannot make its folder: " + reason);
            return ExitCode.USAGE;
        }
        int exit;
        try {
            Process run = builder.start();
            Thread stderr = TracerNotices.copy(run.getErrorStream(), System.err);
            Signals.listen(signal -> ParentLink.pass(run.getOutputStream(), signal));
            exit = Apitrace.waitFor(run);
            stderr.join(5000);
        } catch (IOException e) {
            printer.error("orvik: --trace " + trace + ": cannot run the host under the tracer: " + e.getMessage());
            return ExitCode.SETUP;
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            printer.error("orvik: --trace " + trace + ": interrupted while the traced run ended");
            return ExitCode.SETUP;
        }
        try {
            if (!Files.exists(temporary)) {
                printer.error("orvik: --trace " + trace + ": the run wrote no trace");
                return exit == ExitCode.OK ? ExitCode.OUTPUT : exit;
            }
            Apitrace.Recorded recorded = Apitrace.inspect(temporary);
            long bytes = Files.size(temporary);
            Files.move(temporary, file, StandardCopyOption.REPLACE_EXISTING, StandardCopyOption.ATOMIC_MOVE);
            printer.result(Summary.traceLine(trace, recorded.frames(), bytes));
            return exit;
        } catch (Apitrace.NotATrace e) {
            printer.error("orvik: --trace " + trace + ": not written: " + e.getMessage());
            return exit == ExitCode.OK ? ExitCode.OUTPUT : exit;
        } catch (IOException e) {
            printer.error("orvik: --trace " + trace + ": cannot write it: " + e.getMessage());
            return exit == ExitCode.OK ? ExitCode.OUTPUT : exit;
        } finally {
            try {
                Files.deleteIfExists(temporary);
            } catch (IOException e) {
                // Named by its run's pid: the next writer of the file removes it.
            }
        }
    }
}
