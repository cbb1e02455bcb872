package com.quendar.orvik.host.stack;

import com.google.gson.stream.JsonReader;
import com.google.gson.stream.JsonToken;
import com.quendar.orvik.host.values.GlStack;
import com.quendar.orvik.host.values.ReadPlan;
import java.io.IOException;
import java.io.Reader;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.HashSet;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Locale;
import java.util.Map;
import java.util.Set;

/**
 * gl/stacks.json read for one architecture: its stacks in the table's order.
 * A fault in the table is an IllegalStateException that names the file and
 * what is wrong, as cmake/GLStacks.cmake refuses it at configure time.
 */
// Read on a thread of the start while another sets up the JVM's lambdas: a
// lambda, method reference or regular expression (java.util.regex makes
// lambdas) here would wait for that thread, so there are plain loops.
final class StackTable {
    static final String FILE = "stacks.json";

    private final JsonReader json;
    private final String multiarch;

    private StackTable(Reader in, String multiarch) {
        this.json = new JsonReader(in);
        this.multiarch = multiarch;
    }

    /** The stacks offered on arch (Debian's name), {multiarch} made its triplet. */
    static List<GlStack> read(Reader in, String arch, String multiarch) {
        try {
            return new StackTable(in, multiarch).stacks(arch);
        } catch (IOException e) {
            // The parser's message says where: "... at line 3 column 5 path $.stacks[0]".
            throw fault(e.getMessage());
        }
    }

    private static IllegalStateException fault(String what) {
        return new IllegalStateException(FILE + ": " + what);
    }

    private List<GlStack> stacks(String arch) throws IOException {
        List<GlStack> stacks = null;
        json.beginObject();
        while (json.hasNext()) {
            String member = json.nextName();
            if (member.equals("stacks")) {
                stacks = stackArray(arch);
            } else if (member.equals("about")) {
                json.skipValue();
            } else {
                throw fault("unknown member " + member + " at " + json.getPath());
            }
        }
        json.endObject();
        if (json.peek() != JsonToken.END_DOCUMENT) throw fault("more after the table at " + json.getPath());
        if (stacks == null) throw fault("no stacks");
        return List.copyOf(stacks);
    }

    private List<GlStack> stackArray(String arch) throws IOException {
        List<GlStack> offered = new ArrayList<>();
        Set<String> named = new HashSet<>();
        expect(JsonToken.BEGIN_ARRAY, "stacks");
        json.beginArray();
        while (json.hasNext()) {
            GlStack stack = stack(arch, named);
            if (stack != null) offered.add(stack);
        }
        json.endArray();
        if (named.isEmpty()) throw fault("no stacks");
        return offered;
    }

    // The stack, or null when it is not offered on arch.
    private GlStack stack(String arch, Set<String> named) throws IOException {
        String where = json.getPath();
        expect(JsonToken.BEGIN_OBJECT, "a stack");
        json.beginObject();
        String name = null;
        List<String> architectures = null;
        Facts facts = new Facts();
        Facts mine = null;
        while (json.hasNext()) {
            String member = json.nextName();
            switch (member) {
                case "name" -> name = string();
                case "architectures" -> architectures = strings();
                case "by-architecture" -> {
                    expect(JsonToken.BEGIN_OBJECT, "by-architecture");
                    json.beginObject();
                    while (json.hasNext()) {
                        String of = json.nextName();
                        // Every architecture's are read, so that a fault in one shows on all.
                        Facts those = new Facts();
                        those.read(this);
                        if (of.equals(arch)) mine = those;
                    }
                    json.endObject();
                }
                default -> facts.member(this, member);
            }
        }
        json.endObject();
        if (name == null) throw fault("a stack with no name at " + where);
        if (!isName(name, false)) throw fault("stack \"" + name + "\": a name is of a-z and 0-9");
        if (!named.add(name)) throw fault("stack " + name + " is named twice");
        if (architectures != null && !architectures.contains(arch)) return null;
        if (mine != null) facts.add(mine);
        if (facts.renderer == null) throw fault("stack " + name + " has no renderer");
        if (facts.reads == null) throw fault("stack " + name + " has no reads");
        return new GlStack(name, facts.what != null ? facts.what : "", Map.copyOf(facts.env), facts.renderer,
                facts.reads, List.copyOf(facts.needs), facts.server != null ? facts.server : List.of(),
                Map.copyOf(facts.serverEnv), facts.noWayland);
    }

    // A stack's facts, or what one architecture adds to them.
    private static final class Facts {
        String what;
        String renderer;
        ReadPlan reads;
        String noWayland;
        List<String> server;
        final Map<String, String> env = new LinkedHashMap<>();
        final Map<String, String> serverEnv = new LinkedHashMap<>();
        final List<GlStack.Need> needs = new ArrayList<>();

        void read(StackTable table) throws IOException {
            table.expect(JsonToken.BEGIN_OBJECT, "an architecture's facts");
            table.json.beginObject();
            while (table.json.hasNext()) member(table, table.json.nextName());
            table.json.endObject();
        }

        void member(StackTable table, String member) throws IOException {
            switch (member) {
                case "what" -> what = table.string();
                case "renderer" -> renderer = table.string();
                case "reads" -> {
                    String word = table.string();
                    reads = ReadPlan.of(word);
                    if (reads == null) throw table.faultHere("reads is not " + words() + ": \"" + word + "\"");
                }
                case "no-wayland" -> noWayland = table.string();
                case "server" -> server = table.strings();
                case "env" -> table.variables(env);
                case "server-env" -> table.variables(serverEnv);
                case "needs" -> table.needs(needs);
                case "notes" -> table.json.skipValue();
                default -> throw table.faultHere("unknown member " + member);
            }
        }

        // env, server-env and needs add to the stack's; the others replace them.
        void add(Facts more) {
            if (more.what != null) what = more.what;
            if (more.renderer != null) renderer = more.renderer;
            if (more.reads != null) reads = more.reads;
            if (more.noWayland != null) noWayland = more.noWayland;
            if (more.server != null) server = more.server;
            env.putAll(more.env);
            serverEnv.putAll(more.serverEnv);
            needs.addAll(more.needs);
        }
    }

    private IllegalStateException faultHere(String what) {
        return fault(what + " at " + json.getPath());
    }

    private void expect(JsonToken token, String what) throws IOException {
        JsonToken found = json.peek();
        if (found != token) {
            String kind = token == JsonToken.BEGIN_ARRAY ? "an array"
                    : token == JsonToken.BEGIN_OBJECT ? "an object" : "a string";
            throw faultHere(what + " is not " + kind + " but " + found.toString().toLowerCase(Locale.ROOT));
        }
    }

    private String string() throws IOException {
        expect(JsonToken.STRING, "a value");
        return json.nextString().replace("{multiarch}", multiarch);
    }

    private List<String> strings() throws IOException {
        expect(JsonToken.BEGIN_ARRAY, "a list");
        List<String> list = new ArrayList<>();
        json.beginArray();
        while (json.hasNext()) list.add(string());
        json.endArray();
        return List.copyOf(list);
    }

    private void variables(Map<String, String> into) throws IOException {
        expect(JsonToken.BEGIN_OBJECT, "an environment");
        json.beginObject();
        while (json.hasNext()) {
            String name = json.nextName();
            if (!isName(name, true)) throw faultHere("not a variable's name: \"" + name + "\"");
            into.put(name, string());
        }
        json.endObject();
    }

    private void needs(List<GlStack.Need> into) throws IOException {
        expect(JsonToken.BEGIN_ARRAY, "needs");
        json.beginArray();
        while (json.hasNext()) {
            expect(JsonToken.BEGIN_OBJECT, "a need");
            String where = json.getPath();
            String pkg = null;
            String file = null;
            json.beginObject();
            while (json.hasNext()) {
                String member = json.nextName();
                switch (member) {
                    case "package" -> pkg = string();
                    case "file" -> file = string();
                    default -> throw faultHere("unknown member " + member);
                }
            }
            json.endObject();
            if (pkg == null || file == null) throw fault("a need wants a package and a file at " + where);
            into.add(new GlStack.Need(pkg, Path.of(file)));
        }
        json.endArray();
    }

    // A stack's name is of a-z and 0-9; a variable's of letters, digits and _, not first a digit.
    private static boolean isName(String s, boolean variable) {
        if (s.isEmpty()) return false;
        for (int i = 0; i < s.length(); i++) {
            char c = s.charAt(i);
            boolean ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9' && (!variable || i > 0))
                    || (variable && ((c >= 'A' && c <= 'Z') || c == '_'));
            if (!ok) return false;
        }
        return true;
    }

    // "bands or whole", as ReadPlan.words() says it, without its stream.
    private static String words() {
        StringBuilder words = new StringBuilder();
        for (ReadPlan plan : ReadPlan.values()) {
            if (words.length() > 0) words.append(" or ");
            words.append(plan.word());
        }
        return words.toString();
    }
}
