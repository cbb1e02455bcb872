/*
 * Hands the log sink this object's address, which receive() casts back to append to records_; the
 * destructor unsets the sink so no record reaches a dead object.
 */
#include "log_capture.h"

LogCapture::LogCapture() { quendar_log_set_sink(&LogCapture::receive, this, QUENDAR_LOG_SINK_ONLY); }

LogCapture::~LogCapture() { quendar_log_set_sink(nullptr, nullptr, QUENDAR_LOG_SINK_ONLY); }

void LogCapture::receive(int prio, const char* tag, const char* text, void* user) {
    static_cast<LogCapture*>(user)->records_.push_back({prio, tag, text});
}

std::string LogCapture::dump() const {
    std::string out;
    for (const LogRecord& r : records_) {
        out += "  [" + std::to_string(r.prio) + "] " + r.tag + ": " + r.text;
        // Text already ending in a newline gets no second one.
        if (out.empty() || out.back() != '\n') out += '\n';
    }
    return out.empty() ? "  (no records)\n" : out;
}
