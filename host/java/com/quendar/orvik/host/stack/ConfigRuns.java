package com.quendar.orvik.host.stack;

import com.quendar.orvik.host.process.Signals;
import com.quendar.orvik.host.run.ConfigListing;
import com.quendar.orvik.host.values.ExitCode;
import com.quendar.orvik.host.values.GlStack;
import com.quendar.orvik.host.values.RunOption;
import com.quendar.orvik.host.values.RunOptions;
import java.io.IOException;
import java.io.InputStream;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

/**
 * --config all: the run once with each config its GL draws with, as
 * --config list marks them, each in a process of its own; with --gl all or
 * available on each stack in turn. Ends with the table and the page, the
 * worst run's status, as --gl all does.
 */
final class ConfigRuns {
    private final StackRuns runs;
    private final RunOptions options;

    ConfigRuns(StackRuns runs, RunOptions options) {
        this.runs = runs;
        this.options = options;
    }

    int run() throws IOException {
        RunOptions.Asked asked = options.asked();
        String gl = asked.gl();
        // null: the GL the environment selects.
        List<GlStack> stacks = gl == null ? Arrays.asList((GlStack) null)
                : options.stack() != null ? List.of(options.stack()) : GlStacks.all();
        List<StackRuns.Row> rows = new ArrayList<>();
        List<String> missing = new ArrayList<>();
        for (GlStack stack : stacks) {
            String label = stack == null ? "-" : stack.name();
            if (Signals.first() != null) {
                rows.add(new StackRuns.Row(label, null, null, null, "not run: " + Signals.first().name()));
                continue;
            }
            String why = stack == null ? null : runs.unavailable(stack);
            if (why == null && stack != null && asked.surface() == RunOptions.Surface.WAYLAND
                    && stack.noWayland() != null) {
                why = "not on Wayland: " + stack.noWayland();
            }
            if (why != null) {
                runs.err.println("orvik: --config all: " + stack.name() + " not available: " + why);
                rows.add(new StackRuns.Row(label, null, null, null, "not available"));
                if (!why.startsWith("not on Wayland")) missing.add(stack.name());
                continue;
            }
            RunOptions.Asked onStack = stack == null || options.stack() != null ? asked : asked.onStack(stack.name());
            List<String> configs = drawnWith(stack, onStack);
            if (configs.isEmpty()) {
                rows.add(new StackRuns.Row(label, null, null, null, "no config to draw with"));
                continue;
            }
            for (String config : configs) {
                if (Signals.first() != null) break;
                runs.err.println("orvik: --config all: " + (stack == null ? "" : stack.name() + " ") + config);
                RunOptions.Asked one = onStack.onConfig(config);
                int exit = runs.withRetries(stack, one).exit();
                rows.add(new StackRuns.Row(label, config, ChildRun.readReport(one.report()), exit, null));
            }
        }
        boolean written = runs.comparisonPage(rows, asked);
        new Comparison(rows).print(runs.out);
        if (Signals.first() != null) return Signals.first().exitCode();
        int worst = StackRuns.worstExit(rows);
        if (worst != ExitCode.OK) return worst;
        if (RunOption.GL_ALL.equals(gl) && !missing.isEmpty()) {
            runs.err.println("orvik: --config all --gl all: " + String.join(", ", missing) + " not run: not installed");
            return ExitCode.SETUP;
        }
        return written ? ExitCode.OK : ExitCode.OUTPUT;
    }

    // The names --config list marks, from a run of it on the stack; its
    // errors are the user's to read.
    private List<String> drawnWith(GlStack stack, RunOptions.Asked asked) throws IOException {
        List<String> command = new ArrayList<>(runs.hostCommand);
        command.addAll(runs.arguments.apply(asked.with(RunOption.CONFIG, RunOption.CONFIG_LIST)));
        ProcessBuilder builder = new ProcessBuilder(command).redirectError(ProcessBuilder.Redirect.INHERIT);
        ChildRun.childEnvironment(builder, stack);
        Process list = builder.start();
        list.getOutputStream().close();
        String text;
        try (InputStream out = list.getInputStream()) {
            text = new String(out.readAllBytes(), StandardCharsets.UTF_8);
        }
        try {
            list.waitFor();
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
        List<String> names = new ArrayList<>();
        for (String line : text.split("\n")) {
            String[] words = line.trim().split(" +");
            if (words.length > 1 && words[0].equals(ConfigListing.MARK) && !names.contains(words[1])) names.add(words[1]);
        }
        return names;
    }
}
