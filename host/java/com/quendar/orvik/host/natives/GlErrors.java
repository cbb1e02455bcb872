package com.quendar.orvik.host.natives;

/** GL error codes by name. */
public final class GlErrors {
    private GlErrors() {}

    public static String name(int code) {
        return switch (code) {
            case 0x500 -> "GL_INVALID_ENUM";
            case 0x501 -> "GL_INVALID_VALUE";
            case 0x502 -> "GL_INVALID_OPERATION";
            case 0x505 -> "GL_OUT_OF_MEMORY";
            case 0x506 -> "GL_INVALID_FRAMEBUFFER_OPERATION";
            default -> "unknown GL error";
        };
    }
}
