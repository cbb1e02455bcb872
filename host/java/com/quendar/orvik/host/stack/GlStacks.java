package com.quendar.orvik.host.stack;

import com.quendar.orvik.host.values.GlStack;
import com.quendar.orvik.host.values.ReadPlan;
import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStream;
import java.io.InputStreamReader;
import java.io.UncheckedIOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.Optional;
import java.util.Properties;
import java.util.Set;
import java.util.TreeSet;
import java.util.concurrent.Callable;
import java.util.concurrent.ExecutionException;
import java.util.concurrent.FutureTask;

/**
 * The GL stacks of gl/stacks.txt (packed into the jar) for the architecture
 * the jar was built for, in the table's order. The same table gives the tests
 * their environment (cmake/GLStacks.cmake).
 */
public final class GlStacks {
    private static final List<GlStack> ALL = Table.take();

    private GlStacks() {}

    public static List<GlStack> all() {
        return ALL;
    }

    public static Optional<GlStack> named(String name) {
        return ALL.stream().filter(s -> s.name().equals(name)).findFirst();
    }

    /**
     * How --verify reads the frames of the GL whose GL_RENDERER this is: as
     * the stack whose renderer it starts with does, or OTHER_GLS.
     */
    public static ReadPlan readPlanFor(String renderer) {
        GlStack stack = ofRenderer(renderer);
        return stack != null ? stack.reads() : ReadPlan.OTHER_GLS;
    }

    /** The stack whose renderer this GL_RENDERER starts with, or null for a GL no stack names. */
    public static GlStack ofRenderer(String renderer) {
        return all().stream().filter(s -> renderer.startsWith(s.renderer())).findFirst().orElse(null);
    }

    /** The name of the stack whose renderer this GL_RENDERER starts with, or null for a GL no stack names. */
    public static String nameOfRenderer(String renderer) {
        GlStack stack = ofRenderer(renderer);
        return stack != null ? stack.name() : null;
    }

    public static List<String> names() {
        return ALL.stream().map(GlStack::name).toList();
    }

    /** Every variable some stack sets: a stack's process gets its own and none of the others'. */
    public static Set<String> variables() {
        Set<String> names = new TreeSet<>();
        for (GlStack stack : ALL) names.addAll(stack.env().keySet());
        return names;
    }

    /**
     * Reads the table on the calling thread, before the first use of GlStacks
     * needs it: a thread of the start does, while picocli builds the options
     * (about 9 ms of a start). A failure is GlStacks' own, at its first use.
     */
    public static void readAhead() {
        Table.READ.run();
    }

    // Apart from GlStacks, so that reading ahead does not initialise it.
    private static final class Table {
        static final FutureTask<List<GlStack>> READ = new FutureTask<>(new Callable<>() {
            @Override
            public List<GlStack> call() {
                return load();
            }
        });

        // Read here when no thread has, else waits for the read in flight.
        static List<GlStack> take() {
            READ.run();
            try {
                return READ.get();
            } catch (ExecutionException e) {
                if (e.getCause() instanceof RuntimeException r) throw r;
                if (e.getCause() instanceof Error r) throw r;
                throw new IllegalStateException(e.getCause());
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
                throw new IllegalStateException("interrupted while reading stacks.txt", e);
            }
        }

        // The architecture the build was for, as the build wrote it beside the table.
        private static Properties architecture() {
            Properties arch = new Properties();
            try (InputStream in = GlStacks.class.getResourceAsStream("architecture.properties")) {
                if (in == null) throw new IllegalStateException("architecture.properties is not in the jar");
                arch.load(new InputStreamReader(in, StandardCharsets.UTF_8));
            } catch (IOException e) {
                throw new UncheckedIOException(e);
            }
            return arch;
        }

        private static final class Builder {
            final String name;
            final Map<String, String> env = new LinkedHashMap<>();
            String what = "";
            String renderer;
            ReadPlan reads;
            final List<GlStack.Need> needs = new ArrayList<>();
            List<String> server = List.of();
            final Map<String, String> serverEnv = new LinkedHashMap<>();
            String noWayland;

            Builder(String name) {
                this.name = name;
            }

            GlStack build() {
                if (renderer == null) throw new IllegalStateException("stack " + name + " has no renderer line");
                if (reads == null) throw new IllegalStateException("stack " + name + " has no reads line");
                return new GlStack(name, what, Map.copyOf(env), renderer, reads, List.copyOf(needs), server,
                        Map.copyOf(serverEnv), noWayland);
            }
        }

        private static List<GlStack> load() {
            Properties built = architecture();
            String arch = built.getProperty("debian");
            String multiarch = built.getProperty("multiarch");
            Map<String, Builder> stacks = new LinkedHashMap<>();
            try (InputStream in = GlStacks.class.getResourceAsStream("stacks.txt")) {
                if (in == null) throw new IllegalStateException("stacks.txt is not in the jar");
                BufferedReader reader = new BufferedReader(new InputStreamReader(in, StandardCharsets.UTF_8));
                for (String line; (line = reader.readLine()) != null; ) {
                    if (line.isBlank() || line.startsWith("#")) continue;
                    String[] f = line.trim().split("\\s+", 4);
                    if (f.length < 4) throw new IllegalStateException("stacks.txt: not STACK ARCH KEY VALUE: " + line);
                    if (!f[1].equals("*") && !f[1].equals(arch)) continue;
                    Builder stack = stacks.get(f[0]);
                    if (stack == null) {
                        stack = new Builder(f[0]);
                        stacks.put(f[0], stack);
                    }
                    String value = f[3].replace("{multiarch}", multiarch);
                    switch (f[2]) {
                        case "env" -> put(stack.env, value, line);
                        case "what" -> stack.what = value;
                        case "renderer" -> stack.renderer = value;
                        case "reads" -> {
                            stack.reads = ReadPlan.of(value);
                            if (stack.reads == null) {
                                throw new IllegalStateException("stacks.txt: not " + ReadPlan.words() + " in " + line);
                            }
                        }
                        case "needs" -> {
                            String[] need = value.split("\\s+", 2);
                            stack.needs.add(new GlStack.Need(need[0], Path.of(need[1])));
                        }
                        case "server" -> stack.server = List.of(value.split("\\s+"));
                        case "server-env" -> put(stack.serverEnv, value, line);
                        case "no-wayland" -> stack.noWayland = value;
                        default -> throw new IllegalStateException("stacks.txt: unknown key in " + line);
                    }
                }
            } catch (IOException e) {
                throw new UncheckedIOException(e);
            }
            List<GlStack> all = new ArrayList<>();
            for (Builder stack : stacks.values()) all.add(stack.build());
            return List.copyOf(all);
        }

        private static void put(Map<String, String> env, String value, String line) {
            int eq = value.indexOf('=');
            if (eq < 1) throw new IllegalStateException("stacks.txt: not NAME=VALUE in " + line);
            env.put(value.substring(0, eq), value.substring(eq + 1));
        }
    }
}
