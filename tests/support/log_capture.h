// Collects platform-log records through the log's sink while in scope.
#ifndef ORVIK_TEST_LOG_CAPTURE_H
#define ORVIK_TEST_LOG_CAPTURE_H

#include <string>
#include <vector>

#include "log.h"

struct LogRecord {
    int prio;
    std::string tag;
    std::string text;
};

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogRecord>& records() const { return records_; }
    void clear() { records_.clear(); }
    // All records, one per line, for failure messages.
    std::string dump() const;

private:
    static void receive(int prio, const char* tag, const char* text, void* user);
    std::vector<LogRecord> records_;
};

#endif
