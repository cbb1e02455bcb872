// The platform log: what a record holds, how it reaches stderr, that
// records of many threads arrive whole, and that a swapped sink is done with.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "log.h"
#include "log_capture.h"

namespace {

// Sends fd 2 to a file while in scope; text() reads what arrived.
class StderrFile {
public:
    // The flush sends what stdio still holds to the real stderr before fd 2 changes. The duplicate
    // in saved_ keeps that target open for restore().
    StderrFile() : file_(std::tmpfile()) {
        fflush(stderr);
        saved_ = dup(2);
        dup2(fileno(file_), 2);
    }
    // Restores first, so fd 2 no longer refers to the file when the stream is closed.
    ~StderrFile() {
        restore();
        std::fclose(file_);
    }
    void restore() {
        // Makes a second call harmless: tests restore early to read the text, and the destructor
        // calls this again.
        if (saved_ < 0) return;
        dup2(saved_, 2);
        close(saved_);
        saved_ = -1;
    }
    // Call it after restore(). While redirected, fd 2 shares its offset with this stream, so
    // rewinding and reading would move the place where the next record lands.
    std::string text() {
        std::string out;
        std::rewind(file_);
        char chunk[4096];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, file_)) > 0) out.append(chunk, n);
        return out;
    }

private:
    std::FILE* file_;
    int saved_ = -1;
};

TEST(Log, SinkReceivesPriorityTagAndFormattedText) {
    LogCapture log;
    const char* nothing = nullptr;
    // The result is the length of the formatted text, here 31 characters and the newline; the tag
    // is not counted.
    EXPECT_EQ(__quendar_log_print(QUENDAR_LOG_INFO, "T", "after %s() glError (0x%x)\n", "glClear", 0x505), 32);
    __quendar_log_print(QUENDAR_LOG_ERROR, "T", "Could not create program.");
    // This "(null)" comes from the C library's handling of %s. The log itself replaces only a null
    // tag or a null format.
    __quendar_log_print(QUENDAR_LOG_INFO, "T", "GL %s = %s\n", "Version", nothing);
    __quendar_log_print(QUENDAR_LOG_INFO, "T", "%d %d", -1, 2147483647);
    ASSERT_EQ(log.records().size(), 4u);
    EXPECT_EQ(log.records()[0].prio, QUENDAR_LOG_INFO);
    EXPECT_EQ(log.records()[0].tag, "T");
    EXPECT_EQ(log.records()[0].text, "after glClear() glError (0x505)\n");
    EXPECT_EQ(log.records()[1].prio, QUENDAR_LOG_ERROR);
    EXPECT_EQ(log.records()[1].text, "Could not create program.");
    EXPECT_EQ(log.records()[2].text, "GL Version = (null)\n");
    EXPECT_EQ(log.records()[3].text, "-1 2147483647");
}

TEST(Log, LongMessagesAreKeptWhole) {
    LogCapture log;
    // The fixed part adds 17 characters, so even the smallest size gives 1040 and passes the
    // 1024-byte stack buffer. All four sizes take the heap path.
    for (size_t size : {1023u, 1024u, 8000u, 1u << 20}) {
        std::string text(size, 'x');
        // A different last character makes a lost or shifted tail visible.
        text.back() = 'y';
        __quendar_log_print(QUENDAR_LOG_INFO, "T", "GL %s = %s\n", "Extensions", text.c_str());
        ASSERT_FALSE(log.records().empty());
        EXPECT_EQ(log.records().back().text, "GL Extensions = " + text + "\n") << "size " << size;
    }
}

TEST(Log, StderrGetsOneLinePerRecordWithPriorityLetterAndTag) {
    const struct {
        int prio;
        const char* text;
        const char* line;
    } cases[] = {
        {QUENDAR_LOG_INFO, "setupGraphics(480, 800)", "I/MOXTIL gl_code: setupGraphics(480, 800)\n"},
        {QUENDAR_LOG_INFO, "ends in newline\n", "I/MOXTIL gl_code: ends in newline\n"},
        {QUENDAR_LOG_ERROR, "Could not compile shader 35633:\n0:2(3): error: x\n\n",
         "E/MOXTIL gl_code: Could not compile shader 35633:\n0:2(3): error: x\n\n"},
        {QUENDAR_LOG_WARN, "", "W/MOXTIL gl_code: \n"},
        {QUENDAR_LOG_VERBOSE, "v", "V/MOXTIL gl_code: v\n"},
        {QUENDAR_LOG_DEBUG, "d", "D/MOXTIL gl_code: d\n"},
        {QUENDAR_LOG_FATAL, "f", "F/MOXTIL gl_code: f\n"},
        {42, "odd priority", "?/MOXTIL gl_code: odd priority\n"},
    };
    for (const auto& c : cases) {
        StderrFile err;
        // The text goes in as an argument, so a percent sign in it would not be read as a format.
        __quendar_log_print(c.prio, "MOXTIL gl_code", "%s", c.text);
        err.restore();
        EXPECT_EQ(err.text(), c.line) << "priority " << c.prio;
    }
}

TEST(Log, SinkModesChooseBetweenSinkAndStderr) {
    std::vector<std::string> seen;
    // The lambda captures nothing, which lets it convert to a plain function pointer; the vector
    // reaches it through user.
    auto sink = [](int, const char*, const char* text, void* user) {
        static_cast<std::vector<std::string>*>(user)->push_back(text);
    };
    StderrFile err;
    quendar_log_set_sink(sink, &seen, QUENDAR_LOG_SINK_ONLY);
    __quendar_log_print(QUENDAR_LOG_INFO, "T", "only");
    quendar_log_set_sink(sink, &seen, QUENDAR_LOG_SINK_AND_STDERR);
    __quendar_log_print(QUENDAR_LOG_INFO, "T", "both");
    // With a null sink the mode does not matter: the record goes to stderr even under
    // QUENDAR_LOG_SINK_ONLY.
    quendar_log_set_sink(nullptr, nullptr, QUENDAR_LOG_SINK_ONLY);
    __quendar_log_print(QUENDAR_LOG_INFO, "T", "stderr");
    err.restore();
    EXPECT_EQ(seen, (std::vector<std::string>{"only", "both"}));
    EXPECT_EQ(err.text(), "I/T: both\nI/T: stderr\n");
}

TEST(Log, NullTagAndFormatStillMakeARecord) {
    LogCapture log;
    // Both nulls are replaced before formatting starts, so the sink is never handed a null tag or
    // text.
    __quendar_log_print(QUENDAR_LOG_INFO, nullptr, "x");
    __quendar_log_print(QUENDAR_LOG_INFO, "T", nullptr);
    ASSERT_EQ(log.records().size(), 2u);
    EXPECT_EQ(log.records()[0].tag, "(null)");
    EXPECT_EQ(log.records()[1].text, "(null)");
}

TEST(Log, RecordsOfManyThreadsNeverInterleave) {
    constexpr int kThreads = 8;
    constexpr int kRecords = 500;
    StderrFile err;
    std::vector<std::thread> threads;
    // Each thread has its own letter and length. Threads 0 to 3 write at most about 1000
    // characters and stay on the stack; threads 4 to 7 write 1300 to 2200 and use the heap.
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            // Lengths up to past the stack buffer, so heap records race too.
            std::string body(static_cast<size_t>(100 + t * 300), static_cast<char>('a' + t));
            for (int i = 0; i < kRecords; ++i)
                __quendar_log_print(QUENDAR_LOG_INFO, "T", "%d %d %s\n", t, i, body.c_str());
        });
    }
    // All writers must finish before fd 2 is restored, or their last records would miss the file.
    for (auto& thread : threads) thread.join();
    err.restore();

    std::istringstream lines(err.text());
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        int t = -1, i = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "I/T: %d %d", &t, &i), 2) << "broken line: " << line.substr(0, 80);
        ASSERT_TRUE(t >= 0 && t < kThreads) << line.substr(0, 80);
        std::string body(static_cast<size_t>(100 + t * 300), static_cast<char>('a' + t));
        // Rebuilds the whole line from the two numbers just parsed, so a foreign letter, a gap or
        // a cut anywhere in it fails.
        ASSERT_EQ(line, "I/T: " + std::to_string(t) + " " + std::to_string(i) + " " + body);
        ++count;
    }
    // The checks above see only lines that arrived; the total of 4000 shows that none was lost.
    EXPECT_EQ(count, kThreads * kRecords);
}

// A sink whose owner frees it once quendar_log_set_sink has replaced it.
// Under AddressSanitizer a late call is a use after free; elsewhere the flag
// set just before the free catches most.
struct OwnedSink {
    std::atomic<long> calls{0};
    std::atomic<bool> replaced{false};
    // Points to a counter in the test, which outlives each sink and can be read after all of them
    // are freed.
    std::atomic<long>* lateCalls;

    static void receive(int, const char*, const char*, void* user) {
        auto* self = static_cast<OwnedSink*>(user);
        if (self->replaced.load()) self->lateCalls->fetch_add(1);
        self->calls.fetch_add(1);
    }
};

TEST(Log, ReplacedSinkIsNeverCalledAfterTheSwapReturns) {
    constexpr int kThreads = 8;
    constexpr int kSwaps = 2000;
    std::atomic<long> lateCalls{0};
    std::atomic<bool> done{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&done, t] {
            while (!done.load()) __quendar_log_print(QUENDAR_LOG_INFO, "T", "thread %d", t);
        });
    }
    // The threads are already logging, so records made before this first sink is in place go to
    // stderr.
    auto* current = new OwnedSink{{0}, {false}, &lateCalls};
    quendar_log_set_sink(&OwnedSink::receive, current, QUENDAR_LOG_SINK_ONLY);
    for (int i = 0; i < kSwaps; ++i) {
        // Each sink takes records before it goes, so every swap meets records in flight.
        while (current->calls.load() == 0) std::this_thread::yield();
        auto* next = new OwnedSink{{0}, {false}, &lateCalls};
        quendar_log_set_sink(&OwnedSink::receive, next, QUENDAR_LOG_SINK_ONLY);
        // Set only after the swap has returned, because the old sink may still take records while
        // the swap is waiting.
        current->replaced.store(true);
        delete current;
        current = next;
    }
    // A last sink that drops records keeps stderr for the sanitizers' reports.
    quendar_log_set_sink([](int, const char*, const char*, void*) {}, nullptr, QUENDAR_LOG_SINK_ONLY);
    current->replaced.store(true);
    // The threads loop until they see this, so it has to come before the joins.
    done.store(true);
    for (auto& thread : threads) thread.join();
    // Brings stderr output back only once the threads have ended, so none of their records reach
    // it.
    quendar_log_set_sink(nullptr, nullptr, QUENDAR_LOG_SINK_ONLY);
    delete current;
    EXPECT_EQ(lateCalls.load(), 0) << "a sink was called after quendar_log_set_sink replaced it";
}

TEST(Log, SinkMayLogAndSeesItsOwnRecord) {
    std::vector<std::string> seen;
    auto sink = [](int, const char*, const char* text, void* user) {
        auto* records = static_cast<std::vector<std::string>*>(user);
        records->push_back(text);
        // The size is 1 only for the first record, so the nested call happens once and the
        // recursion ends. It cannot block, as no lock is held while a sink runs.
        if (records->size() == 1) __quendar_log_print(QUENDAR_LOG_WARN, "T", "from the sink");
    };
    quendar_log_set_sink(sink, &seen, QUENDAR_LOG_SINK_ONLY);
    __quendar_log_print(QUENDAR_LOG_INFO, "T", "outer");
    // The sink writes to a local vector, so it must be removed before the test returns.
    quendar_log_set_sink(nullptr, nullptr, QUENDAR_LOG_SINK_ONLY);
    EXPECT_EQ(seen, (std::vector<std::string>{"outer", "from the sink"}));
}

}  // namespace
