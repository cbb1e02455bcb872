package com.quendar.orvik.host.natives;

/** The GL cannot draw a surface of the size asked for; the message names the limit. */
public final class SizeLimitException extends RuntimeException {
    private static final long serialVersionUID = 1L;

    public SizeLimitException(String message) {
        super(message);
    }
}
