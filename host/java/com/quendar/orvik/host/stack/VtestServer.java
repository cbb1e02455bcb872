package com.quendar.orvik.host.stack;

import com.quendar.orvik.host.values.GlStack;
import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStreamReader;
import java.io.OutputStream;
import java.net.StandardProtocolFamily;
import java.net.UnixDomainSocketAddress;
import java.nio.channels.SocketChannel;
import java.nio.charset.StandardCharsets;
import java.nio.file.FileSystemException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.TimeUnit;

/**
 * The vtest server virgl's clients talk to, shared by every run on the
 * machine: Mesa's client has the socket path /tmp/.virgl_test built in, and
 * the server forks a process of its own for each client. A run holds a
 * shared lock on USERS for as long as it uses the server, through a flock(1)
 * whose standard input is a pipe from the run, so a run ended in any way,
 * SIGKILL too, lets go. The run that finds no server starts one with a guard
 * that waits for the lock exclusively, which it gets once the last run has
 * let go, and then stops that server. START keeps two runs from starting
 * servers at once, and a run from joining a server that is being stopped.
 */
public final class VtestServer implements AutoCloseable {
    public static final Path SOCKET = Path.of("/tmp/.virgl_test");
    private static final Path START = Path.of(SOCKET + ".orvik-start");
    private static final Path USERS = Path.of(SOCKET + ".orvik-users");
    private static final long READY_MS = 30_000;

    // Locks START, then USERS shared, says so, and lets go of START when the
    // run says it has its server; USERS is held until the run's pipe closes.
    // The locks are the open files', so they outlive the flock processes.
    private static final String HOLD = """
            for f in "$1" "$2"; do [ -e "$f" ] || : >>"$f" || exit 1; done
            exec 8<"$1" 9<"$2"
            flock -x 8 && flock -s 9 || exit 1
            echo held
            read -r _
            exec 8<&-
            exec cat >/dev/null
            """;
    // The server, its pid, then the wait for the last run to let go.
    private static final String GUARD = """
            users=$1
            shift
            "$@" </dev/null >/dev/null 2>&1 &
            server=$!
            echo "$server"
            exec >/dev/null 9<"$users"
            flock -x 9
            kill -TERM "$server" 2>/dev/null
            wait "$server"
            """;

    private final Process hold;
    private final long startedPid; // 0: the run found the server serving

    private VtestServer(Process hold, long startedPid) {
        this.hold = hold;
        this.startedPid = startedPid;
    }

    /** Whether a server accepts connections on the socket now. */
    public static boolean served() {
        try (SocketChannel channel = SocketChannel.open(StandardProtocolFamily.UNIX)) {
            channel.connect(UnixDomainSocketAddress.of(SOCKET));
            return true;
        } catch (IOException e) {
            return false;
        }
    }

    /**
     * The server this run uses until close: the one that serves the socket,
     * or the stack's, started now. An IOException says why there is none.
     */
    public static VtestServer join(GlStack stack) throws IOException {
        // Its own session: a Ctrl+C at the terminal is the run's to handle, not its lock's.
        Process hold = new ProcessBuilder("setsid", "sh", "-c", HOLD, "sh", START.toString(), USERS.toString())
                .redirectErrorStream(true).start();
        try {
            BufferedReader said = new BufferedReader(new InputStreamReader(hold.getInputStream(), StandardCharsets.UTF_8));
            String line = said.readLine();
            if (!"held".equals(line)) {
                throw new IOException("cannot lock " + USERS + (line != null ? ": " + line : ""));
            }
            long pid = served() ? 0 : start(stack);
            OutputStream toHold = hold.getOutputStream();
            toHold.write('\n');
            toHold.flush();
            return new VtestServer(hold, pid);
        } catch (IOException e) {
            hold.destroy();
            throw e;
        }
    }

    /** The pid of the server this run started, or 0 when it found one serving. */
    public long startedPid() {
        return startedPid;
    }

    // A socket nobody serves was left by a server that was killed; it is in the new one's way.
    private static long start(GlStack stack) throws IOException {
        try {
            Files.deleteIfExists(SOCKET);
        } catch (FileSystemException e) {
            throw new IOException(SOCKET + ", left by a server that is gone, cannot be removed: "
                    + (e.getReason() != null ? e.getReason() : e.getClass().getSimpleName()), e);
        }
        List<String> command = new ArrayList<>(List.of("setsid", "sh", "-c", GUARD, "sh", USERS.toString()));
        command.addAll(stack.server());
        ProcessBuilder builder = new ProcessBuilder(command).redirectError(ProcessBuilder.Redirect.DISCARD);
        // Its own GL, not a client's: a server on virgl would talk to itself.
        builder.environment().keySet().removeAll(GlStacks.variables());
        builder.environment().putAll(stack.serverEnv());
        Process guard = builder.start();
        guard.getOutputStream().close();
        String line = new BufferedReader(new InputStreamReader(guard.getInputStream(), StandardCharsets.UTF_8)).readLine();
        if (line == null || !line.matches("[0-9]+")) throw new IOException("the vtest server did not start");
        long pid = Long.parseLong(line);
        awaitReady(pid, String.join(" ", stack.server()));
        return pid;
    }

    // The socket appears a moment before the server listens on it: ready is a connection accepted.
    private static void awaitReady(long pid, String server) throws IOException {
        long deadline = System.nanoTime() + TimeUnit.MILLISECONDS.toNanos(READY_MS);
        while (!served()) {
            String why = !running(pid) ? server + " ended before it served " + SOCKET
                    : System.nanoTime() > deadline ? server + " did not serve " + SOCKET + " within " + READY_MS / 1000 + " s"
                    : null;
            if (why != null) {
                ProcessHandle.of(pid).ifPresent(ProcessHandle::destroyForcibly);
                throw new IOException(why);
            }
            try {
                Thread.sleep(20);
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
                throw new IOException("interrupted while waiting for the vtest server");
            }
        }
    }

    // Its guard waits for it only at the end: until then a server that ended is a zombie, which Java counts as alive.
    private static boolean running(long pid) {
        try {
            String stat = Files.readString(Path.of("/proc", Long.toString(pid), "stat"));
            return stat.charAt(stat.lastIndexOf(')') + 2) != 'Z';
        } catch (IOException | IndexOutOfBoundsException e) {
            return false;
        }
    }

    /** Lets go of the server: the last run to let go has it stopped. */
    @Override
    public void close() {
        try {
            hold.getOutputStream().close();
            hold.waitFor(5, TimeUnit.SECONDS);
        } catch (IOException e) {
            hold.destroy();
        } catch (InterruptedException e) {
            hold.destroy();
            Thread.currentThread().interrupt();
        }
    }
}
