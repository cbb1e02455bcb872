package com.quendar.orvik.host.run;

import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.lang.reflect.Proxy;

/**
 * SIGINT and SIGTERM ask the run to stop after the frame it is drawing, so
 * that it ends with its summary and a whole report; a second one ends the
 * process at once. Through jdk.unsupported's sun.misc.Signal, which exists
 * for this, by reflection: javac's warning about that class cannot be
 * silenced, and the host is built with -Werror.
 */
public final class Signals {
    private static volatile String received; // "SIGINT" or "SIGTERM" once one came

    private Signals() {}

    /** Catches SIGINT and SIGTERM from now on; one the process was started ignoring stays ignored. */
    public static void install() {
        try {
            Class<?> signal = Class.forName("sun.misc.Signal");
            Class<?> handler = Class.forName("sun.misc.SignalHandler");
            Method name = signal.getMethod("getName");
            Method number = signal.getMethod("getNumber");
            Object onSignal = Proxy.newProxyInstance(handler.getClassLoader(), new Class<?>[] {handler},
                    (proxy, method, args) -> {
                        if (method.getName().equals("handle")) {
                            received("SIG" + name.invoke(args[0]), (Integer) number.invoke(args[0]));
                        }
                        return null;
                    });
            Method handle = signal.getMethod("handle", signal, handler);
            for (String which : new String[] {"INT", "TERM"}) {
                handle.invoke(null, signal.getConstructor(String.class).newInstance(which), onSignal);
            }
        } catch (ReflectiveOperationException e) {
            if (!(e instanceof InvocationTargetException t && t.getCause() instanceof IllegalArgumentException)) {
                throw new IllegalStateException("cannot catch SIGINT and SIGTERM: " + e, e);
            }
        }
    }

    private static void received(String name, int number) {
        if (received != null) {
            System.err.println("orvik: " + name + " again: ending at once");
            Runtime.getRuntime().halt(128 + number);
        }
        received = name;
    }

    /** The signal that asked the run to stop, or null. */
    static String received() {
        return received;
    }
}
