package com.quendar.orvik.host.report;

/** A file given as a report that orvik did not write; the message is the one line to print. */
public final class NotAReportException extends RuntimeException {
    private static final long serialVersionUID = 1L;

    NotAReportException(String message) {
        super(message);
    }
}
