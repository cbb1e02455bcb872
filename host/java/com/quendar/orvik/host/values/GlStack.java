package com.quendar.orvik.host.values;

import java.nio.file.Path;
import java.util.List;
import java.util.Map;

/**
 * A GL stack as gl/stacks.json describes it on this machine's architecture:
 * what it is, the environment that selects it, what its GL_RENDERER starts with, how
 * --verify reads frames back there, the files whose packages it needs, the vtest server its clients talk to
 * (virgl; an empty command for the others), and why it cannot draw to a
 * Wayland compositor (null when it can).
 */
public record GlStack(String name, String what, Map<String, String> env, String renderer, ReadPlan reads,
        List<Need> needs, List<String> server, Map<String, String> serverEnv, String noWayland) {
    /** A file the stack needs, and the Debian package that installs it. */
    public record Need(String pkg, Path file) {}

    public boolean hasServer() {
        return !server.isEmpty();
    }

    /** Whether env holds every variable of the stack with its value. */
    public boolean selectedBy(Map<String, String> env) {
        return this.env.entrySet().stream().allMatch(e -> e.getValue().equals(env.get(e.getKey())));
    }
}
