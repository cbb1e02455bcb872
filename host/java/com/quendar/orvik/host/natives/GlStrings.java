package com.quendar.orvik.host.natives;

/** What the current context says it is. */
public record GlStrings(String version, String vendor, String renderer, String extensions) {
    public static GlStrings ofCurrentContext() {
        return new GlStrings(read(NativeHost.GL_VERSION), read(NativeHost.GL_VENDOR), read(NativeHost.GL_RENDERER),
                read(NativeHost.GL_EXTENSIONS));
    }

    private static String read(int name) {
        String value = NativeHost.text(NativeHost.glString(name));
        return value == null ? "" : value;
    }
}
