/* The platform log: one record (priority, tag, formatted text) per call. */
#ifndef QUENDAR_LOG_H
#define QUENDAR_LOG_H

#ifdef __cplusplus
extern "C" {
#endif

typedef enum quendar_LogPriority {
    QUENDAR_LOG_UNKNOWN = 0,
    QUENDAR_LOG_DEFAULT = 1,
    QUENDAR_LOG_VERBOSE = 2,
    QUENDAR_LOG_DEBUG = 3,
    QUENDAR_LOG_INFO = 4,
    QUENDAR_LOG_WARN = 5,
    QUENDAR_LOG_ERROR = 6,
    QUENDAR_LOG_FATAL = 7,
    QUENDAR_LOG_SILENT = 8
} quendar_LogPriority;

/* Records one message and returns its length; returns in every case. */
int __quendar_log_print(int prio, const char* tag, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));

/* Receives each record; text is the formatted message as given, NUL-terminated. */
typedef void (*quendar_LogSink)(int prio, const char* tag, const char* text, void* user);

typedef enum quendar_LogSinkMode {
    QUENDAR_LOG_SINK_ONLY = 0,       /* records go to the sink instead of stderr */
    QUENDAR_LOG_SINK_AND_STDERR = 1  /* records go to the sink and to stderr */
} quendar_LogSinkMode;

/* Installs the sink for all threads; a null sink restores plain stderr output.
 *
 * When it returns, the sink it replaced is not running on any thread and will
 * never be called again: it waits for the records already in the old sink, so
 * the caller may then free what the old sink uses. Records never wait for a
 * lock on the way to the sink; only concurrent swaps take turns.
 *
 * A sink must not call quendar_log_set_sink, nor wait for a thread that
 * might be calling it: the swap would wait for itself. A sink may log. */
void quendar_log_set_sink(quendar_LogSink sink, void* user, quendar_LogSinkMode mode);

/* The letter a record of this priority is written with ("I" in "I/tag: text"); '?' off the scale. */
char quendar_log_priority_letter(int prio);

#ifdef __cplusplus
}
#endif

#endif
