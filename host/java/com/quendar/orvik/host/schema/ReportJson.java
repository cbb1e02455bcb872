package com.quendar.orvik.host.schema;

import com.google.gson.Gson;
import com.google.gson.GsonBuilder;
import com.google.gson.JsonArray;
import com.google.gson.JsonElement;
import com.google.gson.JsonObject;
import com.google.gson.TypeAdapter;
import com.google.gson.TypeAdapterFactory;
import com.google.gson.reflect.TypeToken;
import com.google.gson.stream.JsonReader;
import com.google.gson.stream.JsonWriter;
import com.quendar.orvik.host.values.Verdict;
import java.io.IOException;
import java.io.StringWriter;
import java.io.UncheckedIOException;
import java.lang.reflect.Constructor;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.lang.reflect.RecordComponent;
import java.util.ArrayList;
import java.util.HashSet;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.concurrent.ConcurrentHashMap;

/**
 * ReportEvent's records as JSON: written with gson's JsonWriter, the
 * event's name first, then each field as its type has it; read from a line
 * gson parsed by the same fields, in words that say which field is wrong.
 */
public final class ReportJson {
    private ReportJson() {}

    /**
     * A record's field: its name in the line and what leaves it out: null
     * for nothing, "" for its own null, else the name of the field it
     * is left out with.
     */
    public record Field(String name, Class<?> type, Method accessor, String leftOut) {
        Object of(Object record) {
            try {
                return accessor.invoke(record);
            } catch (IllegalAccessException | InvocationTargetException e) {
                throw new IllegalStateException(accessor + " of a record", e);
            }
        }

        /** Whether a line may be without it: a boxed figure, a string, a list, a record left out. */
        public boolean optional() {
            return !(type.isPrimitive() || type == Verdict.class || type.isRecord()) || leftOut != null;
        }
    }

    private static final Map<Class<?>, List<Field>> FIELDS = new ConcurrentHashMap<>();
    private static final Map<Class<?>, Constructor<?>> CONSTRUCTORS = new ConcurrentHashMap<>();

    /** The fields of one of ReportEvent's records, in their order in the line. */
    public static List<Field> fields(Class<?> record) {
        return FIELDS.computeIfAbsent(record, ReportJson::fieldsOf);
    }

    private static List<Field> fieldsOf(Class<?> record) {
        LeftOut leftOut = leftOut(record);
        RecordComponent[] components = record.getRecordComponents();
        Set<String> names = new HashSet<>();
        for (RecordComponent c : components) names.add(c.getName());
        for (String c : leftOut.components()) {
            String with = leftOut.rule(c);
            if (!names.contains(c) || !with.isEmpty() && !names.contains(with)) {
                throw new IllegalStateException(record + " leaves out " + c + " (with " + with + "): no such field");
            }
        }
        List<Field> fields = new ArrayList<>();
        for (RecordComponent c : components) {
            String rule = leftOut.rule(c.getName());
            fields.add(new Field(snakeCase(c.getName()), c.getType(), c.getAccessor(),
                    rule == null || rule.isEmpty() ? rule : snakeCase(rule)));
        }
        return List.copyOf(fields);
    }

    private static LeftOut leftOut(Class<?> record) {
        try {
            return (LeftOut) record.getDeclaredField(LeftOut.FIELD).get(null);
        } catch (NoSuchFieldException e) {
            return LeftOut.of();
        } catch (IllegalAccessException e) {
            throw new IllegalStateException(record + "'s " + LeftOut.FIELD, e);
        }
    }

    static String snakeCase(String name) {
        StringBuilder snake = new StringBuilder(name.length() + 4);
        for (char c : name.toCharArray()) {
            if (Character.isUpperCase(c)) snake.append('_').append(Character.toLowerCase(c));
            else snake.append(c);
        }
        return snake.toString();
    }

    /** A line of the report, without its newline: compact, nulls written, no HTML escapes. */
    public static String line(ReportEvent event) {
        StringWriter text = new StringWriter(256);
        try {
            write(new JsonWriter(text), event);
        } catch (IOException e) {
            throw new UncheckedIOException("a StringWriter does not fail", e);
        }
        return text.toString();
    }

    /**
     * The same through a Gson, for whoever holds one: the records as
     * line writes them. The run writes through line alone, which costs no
     * Gson at its start.
     */
    public static Gson gson() {
        return Holder.GSON;
    }

    private static final class Holder {
        static final Gson GSON = new GsonBuilder().serializeNulls().disableHtmlEscaping()
                .registerTypeAdapterFactory(new Records()).create();
    }

    // A field's value by its type; a figure that is not finite is null, as JSON has none.
    private static void write(JsonWriter out, Object value) throws IOException {
        if (value == null) {
            out.nullValue();
        } else if (value instanceof String s) {
            out.value(s);
        } else if (value instanceof Double d) {
            if (Double.isFinite(d)) out.value(d.doubleValue());
            else out.nullValue();
        } else if (value instanceof Integer || value instanceof Long) {
            out.value(((Number) value).longValue());
        } else if (value instanceof Float f) {
            out.value(f); // as the float it is, not widened to a double
        } else if (value instanceof Boolean b) {
            out.value(b.booleanValue());
        } else if (value instanceof Verdict v) {
            out.value(v.word());
        } else if (value instanceof List<?> list) {
            out.beginArray();
            for (Object item : list) write(out, item);
            out.endArray();
        } else if (value.getClass().isRecord()) {
            out.beginObject();
            if (value instanceof ReportEvent line) out.name(Event.FIELD).value(Event.of(line).word());
            for (Field f : fields(value.getClass())) {
                Object v = f.of(value);
                if (f.leftOut() != null && (f.leftOut().isEmpty() ? v : with(value, f)) == null) continue;
                write(out.name(f.name()), v);
            }
            out.endObject();
        } else {
            throw new IllegalArgumentException(value.getClass() + " is of a type a line does not hold");
        }
    }

    private static Object with(Object record, Field f) {
        for (Field other : fields(record.getClass())) {
            if (other.name().equals(f.leftOut())) return other.of(record);
        }
        throw new IllegalStateException(f.name() + " is left out with " + f.leftOut() + ", no field");
    }

    // Each of ReportEvent's records, and those in them, as write has them.
    private static final class Records implements TypeAdapterFactory {
        @Override
        public <T> TypeAdapter<T> create(Gson gson, TypeToken<T> type) {
            Class<? super T> raw = type.getRawType();
            if (raw != ReportEvent.class && !(raw.isRecord() && raw.getEnclosingClass() == ReportEvent.class)) {
                return null;
            }
            return new TypeAdapter<T>() {
                @Override
                public void write(JsonWriter out, T value) throws IOException {
                    ReportJson.write(out, value);
                }

                @Override
                public T read(JsonReader in) {
                    throw new UnsupportedOperationException("read a line with ReportJson.read");
                }
            };
        }
    }

    /**
     * The record of a parsed line or object in it; IllegalArgumentException
     * naming the field when one that must be there is not, or is of another
     * type. Fields it does not know are skipped: a newer host's.
     */
    public static <T> T read(JsonObject o, Class<T> record) {
        List<Field> fields = fields(record);
        Object[] values = new Object[fields.size()];
        Class<?>[] types = new Class<?>[fields.size()];
        for (int i = 0; i < values.length; i++) {
            Field f = fields.get(i);
            types[i] = f.type();
            values[i] = value(o, f, types[i]);
        }
        try {
            @SuppressWarnings("unchecked")
            Constructor<T> canonical = (Constructor<T>) CONSTRUCTORS.computeIfAbsent(record, r -> {
                try {
                    return r.getDeclaredConstructor(types);
                } catch (NoSuchMethodException e) {
                    throw new IllegalStateException("no canonical constructor of " + r, e);
                }
            });
            return canonical.newInstance(values);
        } catch (InvocationTargetException e) {
            throw e.getCause() instanceof RuntimeException r ? r : new IllegalStateException(e.getCause());
        } catch (ReflectiveOperationException e) {
            throw new IllegalStateException("the canonical constructor of " + record, e);
        }
    }

    private static Object value(JsonObject o, Field f, Class<?> type) {
        String key = f.name();
        JsonElement e = o.get(key);
        boolean absent = e == null || e.isJsonNull();
        if (type == String.class || type == Verdict.class) {
            if (!absent && !e.isJsonPrimitive()) throw new IllegalArgumentException("\"" + key + "\" is not a string");
            String text = absent ? null : e.getAsString();
            if (type == String.class) return text;
            Verdict verdict = Verdict.of(text);
            if (verdict == null) throw new IllegalArgumentException("\"" + key + "\" is " + text + ", no verdict of orvik's");
            return verdict;
        }
        if (type == List.class) {
            if (e == null || !e.isJsonArray()) return null;
            List<String> out = new ArrayList<>();
            for (JsonElement item : (JsonArray) e) out.add(item.getAsString());
            return out;
        }
        if (type.isRecord()) {
            if (e != null && e.isJsonObject()) return read(e.getAsJsonObject(), type);
            if (f.optional()) return null;
            throw new IllegalArgumentException("no \"" + key + "\" object");
        }
        if (absent) {
            if (type.isPrimitive()) throw new IllegalArgumentException("no \"" + key + "\"");
            return null;
        }
        if (type == int.class || type == Integer.class) return e.getAsInt();
        if (type == long.class || type == Long.class) return e.getAsLong();
        if (type == double.class || type == Double.class) return e.getAsDouble();
        if (type == float.class || type == Float.class) return e.getAsFloat();
        if (type == boolean.class || type == Boolean.class) return e.getAsBoolean();
        throw new IllegalStateException(key + " is of a type a line does not hold: " + type);
    }
}
