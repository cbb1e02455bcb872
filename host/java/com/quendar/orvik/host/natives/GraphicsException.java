package com.quendar.orvik.host.natives;

/** EGL or GL refused something the host needs; the message names the call and the error. */
public class GraphicsException extends RuntimeException {
    private static final long serialVersionUID = 1L;

    public GraphicsException(String message) {
        super(message);
    }
}
