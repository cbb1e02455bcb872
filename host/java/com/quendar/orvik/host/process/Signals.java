package com.quendar.orvik.host.process;

import com.quendar.orvik.host.values.ExitCode;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.lang.reflect.Proxy;
import java.util.List;
import java.util.concurrent.CopyOnWriteArrayList;
import java.util.function.Consumer;

/**
 * SIGINT, SIGTERM and SIGHUP ask the run to stop after the frame it is
 * drawing, so that it ends with its summary and a whole report; what acts on
 * one listens here. A second one changes nothing but its listeners' haste.
 * Through jdk.unsupported's sun.misc.Signal, which exists for this, by
 * reflection: javac's warning about that class cannot be silenced, and the
 * host is built with -Werror.
 */
public final class Signals {
    /** A signal that asks the run to stop: "SIGINT" and 2; why says more when it came from elsewhere. */
    public record Received(String name, int number, String why) {
        /** The exit status of a run it stopped, as a shell reports a process it ended. */
        public int exitCode() {
            return ExitCode.forSignal(number);
        }

        /** "SIGINT", or "SIGHUP (the orvik that started this run ended)". */
        public String describe() {
            return why == null ? name : name + " (" + why + ")";
        }
    }

    /** How long the frame in flight has to end after a signal before the run is ended without it. */
    public static final int GRACE_SECONDS = 5;
    private static final String[] STOPPING = {"INT", "TERM", "HUP"};
    private static volatile Received first;
    private static final List<Consumer<Received>> listeners = new CopyOnWriteArrayList<>();

    private Signals() {}

    /**
     * Makes the handler's proxy class, which install() then finds made: a thread of the start does, while
     * picocli builds the options, so that the main thread does not wait for it. Any failure is left to
     * install() to meet.
     */
    public static void prepare() {
        try {
            Class<?> handler = Class.forName("sun.misc.SignalHandler");
            Proxy.newProxyInstance(handler.getClassLoader(), new Class<?>[] {handler}, (proxy, method, args) -> null);
        } catch (ReflectiveOperationException | RuntimeException e) {
            // install() says what is wrong.
        }
    }

    /** Catches the signals that stop a run from now on; one the process was started ignoring stays ignored. */
    public static void install() {
        try {
            Class<?> signal = Class.forName("sun.misc.Signal");
            Class<?> handler = Class.forName("sun.misc.SignalHandler");
            Method name = signal.getMethod("getName");
            Method number = signal.getMethod("getNumber");
            Object onSignal = Proxy.newProxyInstance(handler.getClassLoader(), new Class<?>[] {handler},
                    (proxy, method, args) -> {
                        if (method.getName().equals("handle")) {
                            received(new Received("SIG" + name.invoke(args[0]), (Integer) number.invoke(args[0]), null));
                        }
                        return null;
                    });
            Method handle = signal.getMethod("handle", signal, handler);
            for (String which : STOPPING) {
                try {
                    handle.invoke(null, signal.getConstructor(String.class).newInstance(which), onSignal);
                } catch (InvocationTargetException e) {
                    if (!(e.getCause() instanceof IllegalArgumentException)) throw e;
                }
            }
        } catch (ReflectiveOperationException e) {
            throw new IllegalStateException("cannot catch SIGINT, SIGTERM and SIGHUP: " + e, e);
        }
    }

    /** Called with every stopping signal from now on, on the thread that received it. */
    public static void listen(Consumer<Received> listener) {
        listeners.add(listener);
    }

    /** A signal, caught or passed on by the orvik that started this run. */
    public static void received(Received signal) {
        if (first == null) first = signal;
        for (Consumer<Received> listener : listeners) listener.accept(signal);
    }

    /** The signal that asked the run to stop, or null. */
    public static Received first() {
        return first;
    }
}
