package com.quendar.orvik.host.stack;

import com.quendar.orvik.host.values.GlStack;
import com.quendar.orvik.host.values.ReadPlan;
import java.io.IOException;
import java.io.InputStream;
import java.io.InputStreamReader;
import java.io.UncheckedIOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.util.ArrayList;
import java.util.List;
import java.util.Optional;
import java.util.Properties;
import java.util.Set;
import java.util.TreeSet;
import java.util.concurrent.Callable;
import java.util.concurrent.ExecutionException;
import java.util.concurrent.FutureTask;

/**
 * The GL stacks of gl/stacks.json (packed into the jar) for the architecture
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

    /** The packages of the stack whose files are missing here; empty when it is installed. */
    public static List<String> missingPackages(GlStack stack) {
        List<String> missing = new ArrayList<>();
        for (GlStack.Need need : stack.needs()) {
            if (!Files.exists(need.file()) && !missing.contains(need.pkg())) missing.add(need.pkg());
        }
        return missing;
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
     * needs it: a thread of the start does, while picocli builds the options,
     * so that the main thread does not wait for it. A failure is GlStacks'
     * own, at its first use.
     */
    public static void readAhead() {
        Table.READ.run();
    }

    // Apart from GlStacks, so that reading ahead does not initialise it.
    private static final class Table {
        // Not a lambda: the read runs before the JVM's lambda machinery is set up (cli/Main).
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
                throw new IllegalStateException("interrupted while reading " + StackTable.FILE, e);
            }
        }

        // The stacks of the architecture the build was for, as the build wrote it beside the table.
        private static List<GlStack> load() {
            Properties built = new Properties();
            try (InputStream in = GlStacks.class.getResourceAsStream("architecture.properties")) {
                if (in == null) throw new IllegalStateException("architecture.properties is not in the jar");
                built.load(new InputStreamReader(in, StandardCharsets.UTF_8));
            } catch (IOException e) {
                throw new UncheckedIOException(e);
            }
            try (InputStream in = GlStacks.class.getResourceAsStream(StackTable.FILE)) {
                if (in == null) throw new IllegalStateException(StackTable.FILE + " is not in the jar");
                return StackTable.read(new InputStreamReader(in, StandardCharsets.UTF_8), built.getProperty("debian"),
                        built.getProperty("multiarch"));
            } catch (IOException e) {
                throw new UncheckedIOException(e);
            }
        }
    }
}
