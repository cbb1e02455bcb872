package com.quendar.orvik.host.stack;

import com.quendar.orvik.host.values.GlStack;
import java.io.IOException;
import java.net.StandardProtocolFamily;
import java.net.UnixDomainSocketAddress;
import java.nio.channels.SocketChannel;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.concurrent.TimeUnit;

/**
 * A vtest server for virgl's clients, started for one run and stopped by its
 * pid. Mesa's client has the socket path /tmp/.virgl_test built in, so it is
 * the one place a server can be found.
 */
public final class VtestServer implements AutoCloseable {
    public static final Path SOCKET = Path.of("/tmp/.virgl_test");
    private static final long READY_MS = 30_000;

    private final Process process;
    private final Thread stopper;

    private VtestServer(Process process) {
        this.process = process;
        this.stopper = new Thread(this::stop, "orvik-vtest-stop");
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
     * Starts the stack's server and returns once it accepts connections; an
     * IOException says why it could not (it is stopped by then).
     */
    public static VtestServer start(GlStack stack) throws IOException {
        ProcessBuilder builder = new ProcessBuilder(stack.server());
        // Its own GL, not a client's: a server on virgl would talk to itself.
        builder.environment().keySet().removeAll(GlStacks.variables());
        builder.environment().putAll(stack.serverEnv());
                builder.redirectOutput(ProcessBuilder.Redirect.DISCARD).redirectError(ProcessBuilder.Redirect.DISCARD);
        VtestServer server = new VtestServer(builder.start());
        try {
            server.awaitReady();
        } catch (IOException e) {
            server.close();
            throw e;
        }
        // A JVM ended by a signal runs no finally block: the server goes with it all the same.
        Runtime.getRuntime().addShutdownHook(server.stopper);
        return server;
    }

    public long pid() {
        return process.pid();
    }

    // The socket appears a moment before the server listens on it: ready is a connection accepted.
    private void awaitReady() throws IOException {
        long deadline = System.nanoTime() + TimeUnit.MILLISECONDS.toNanos(READY_MS);
        while (!served()) {
            if (!process.isAlive()) {
                throw new IOException(String.join(" ", process.info().command().orElse("the vtest server"))
                        + " ended with status " + process.exitValue() + " before it served " + SOCKET);
            }
            if (System.nanoTime() > deadline) {
                throw new IOException("the vtest server did not serve " + SOCKET + " within " + READY_MS / 1000 + " s");
            }
            try {
                Thread.sleep(20);
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
                throw new IOException("interrupted while waiting for the vtest server");
            }
        }
    }

    /** Stops the server and the processes it forked for its clients; the socket file it leaves goes too. */
    @Override
    public void close() {
        try {
            Runtime.getRuntime().removeShutdownHook(stopper);
        } catch (IllegalStateException | IllegalArgumentException e) {
            // shutting down, or never registered: stop() runs or is run here
        }
        stop();
    }

    private void stop() {
        process.descendants().forEach(ProcessHandle::destroy);
        process.destroy();
        try {
            if (!process.waitFor(5, TimeUnit.SECONDS)) {
                process.destroyForcibly();
                process.waitFor(5, TimeUnit.SECONDS);
            }
        } catch (InterruptedException e) {
            process.destroyForcibly();
            Thread.currentThread().interrupt();
        }
        if (!served()) {
            try {
                Files.deleteIfExists(SOCKET);
            } catch (IOException e) {
                // another user's file in /tmp: not ours to remove
            }
        }
    }
}
