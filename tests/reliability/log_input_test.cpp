// The platform log pushed: a 1 MiB record into a pipe that takes 64 KiB at a
// time, the same record when the heap cannot hold it, and records of many
// threads into one pipe. A pipe is what stderr is under a host or a CI runner.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "log.h"
#include "log_capture.h"

namespace {

// Sends fd 2 into a pipe while in scope, drained by a thread; text() waits
// for the write end to close and returns everything that arrived.
class StderrPipe {
public:
    StderrPipe() {
        int fds[2];
        if (pipe(fds) != 0) {
            ADD_FAILURE() << "pipe() failed";
            return;
        }
        reader_ = std::thread([this, in = fds[0]] {
            char chunk[65536];
            ssize_t n;
            while ((n = read(in, chunk, sizeof chunk)) > 0) text_.append(chunk, static_cast<size_t>(n));
            close(in);
        });
        fflush(stderr);
        saved_ = dup(2);
        dup2(fds[1], 2);
        close(fds[1]);
    }
    ~StderrPipe() { text(); }
    const std::string& text() {
        if (saved_ >= 0) {
            dup2(saved_, 2);
            close(saved_);
            saved_ = -1;
        }
        if (reader_.joinable()) reader_.join();
        return text_;
    }

private:
    std::thread reader_;
    std::string text_;
    int saved_ = -1;
};

std::string megabyteText() {
    std::string text(1u << 20, 'x');
    for (size_t i = 0; i < text.size(); i += 4096) text[i] = static_cast<char>('a' + (i / 4096) % 26);
    text.back() = 'y';
    return text;
}

TEST(LogInput, MegabyteRecordReachesAPipeWhole) {
    const std::string text = megabyteText();
    StderrPipe err;
    EXPECT_EQ(__quendar_log_print(QUENDAR_LOG_INFO, "T", "%s", text.c_str()), static_cast<int>(text.size()));
    const std::string& seen = err.text();
    const std::string expected = "I/T: " + text + "\n";
    EXPECT_EQ(seen.size(), expected.size()) << "bytes that reached the pipe";
    EXPECT_TRUE(seen == expected) << "the record arrived changed; first difference at byte "
                                  << std::mismatch(seen.begin(), seen.end(), expected.begin(), expected.end())
                                             .first -
                                         seen.begin();
}

// With no address space left for the 1 MiB copy the record is cut to 1 KiB
// and says how long it was: not lost, not a crash.
TEST(LogInput, MegabyteRecordWithoutHeapIsCutAndMarked) {
    const std::string text = megabyteText();
    LogCapture log;
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
    long pages = 0;
    {
        FILE* statm = std::fopen("/proc/self/statm", "r");
        ASSERT_NE(statm, nullptr);
        ASSERT_EQ(std::fscanf(statm, "%ld", &pages), 1);
        std::fclose(statm);
    }
    // Room for small allocations, none for a second megabyte.
    struct rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (256u << 10);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
    void* volatile spare = malloc(2u << 20);
    if (spare != nullptr) {
        free(spare);
        setrlimit(RLIMIT_AS, &saved);
        GTEST_SKIP() << "malloc still succeeds under the address-space limit (qemu-user does not apply it)";
    }
    const int length = __quendar_log_print(QUENDAR_LOG_INFO, "T", "%s", text.c_str());
    ASSERT_EQ(setrlimit(RLIMIT_AS, &saved), 0);

    ASSERT_EQ(log.records().size(), 1u) << "the record was lost";
    const std::string& seen = log.records()[0].text;
    const std::string marker = " [record cut: " + std::to_string(text.size()) + " bytes in all]";
    ASSERT_EQ(seen.size(), 1023u) << "the record was not cut to 1 KiB";
    EXPECT_EQ(seen, text.substr(0, 1023 - marker.size()) + marker);
    EXPECT_EQ(length, static_cast<int>(seen.size()));
}

// Lines of several threads written into one pipe, each checked whole.
void expectWholeLines(size_t bodySize) {
    constexpr int kThreads = 8;
    constexpr int kRecords = 200;
    auto body = [bodySize](int t) { return std::string(bodySize, static_cast<char>('a' + t)); };
    StderrPipe err;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &body] {
            const std::string text = body(t);
            for (int i = 0; i < kRecords; ++i) __quendar_log_print(QUENDAR_LOG_INFO, "T", "%d %d %s", t, i, text.c_str());
        });
    }
    for (auto& thread : threads) thread.join();

    std::istringstream lines(err.text());
    std::string line;
    int whole = 0;
    int broken = 0;
    std::string firstBroken;
    while (std::getline(lines, line)) {
        int t = -1, i = -1;
        bool ok = std::sscanf(line.c_str(), "I/T: %d %d", &t, &i) == 2 && t >= 0 && t < kThreads &&
                  line == "I/T: " + std::to_string(t) + " " + std::to_string(i) + " " + body(t);
        if (ok) {
            ++whole;
        } else if (broken++ == 0) {
            firstBroken = line.substr(0, 60);
        }
    }
    EXPECT_EQ(whole, kThreads * kRecords) << broken << " lines interleaved, the first begins \"" << firstBroken
                                          << "\"";
}

// A pipe takes a write whole only up to PIPE_BUF (4 KiB); the log must keep
// longer records whole too (Mesa's extension string is close to that size).
TEST(LogInput, RecordsOfManyThreadsStayWholeInAPipe) {
    for (size_t size : {100u, 4000u, 5000u, 100000u}) {
        SCOPED_TRACE("records of " + std::to_string(size) + " bytes");
        expectWholeLines(size);
    }
}

}  // namespace
