// The session's queue of driver messages (--gl-debug): pushed from the
// driver's threads while the host's thread takes them between frames.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "gl_debug_queue.h"

namespace {

// Each thread's messages come out in the order it pushed them, none twice,
// and what a full queue dropped is counted: taken + dropped = pushed.
TEST(GlDebugQueue, MessagesOfManyThreadsComeOutInTheirOrderOrCounted) {
    constexpr unsigned kThreads = 4;
    constexpr unsigned kEach = 5000;
    GlDebugQueue queue;
    std::vector<std::thread> drivers;
    for (unsigned t = 0; t < kThreads; t++) {
        drivers.emplace_back([&queue, t] {
            for (unsigned i = 0; i < kEach; i++) {
                std::string text = "message " + std::to_string(i);
                queue.push(t, 0x824C, i, 0x9146, text.c_str(), i % 2 == 0 ? -1 : static_cast<long>(text.size()));
            }
        });
    }
    std::vector<long> last(kThreads, -1);
    std::size_t taken = 0;
    std::size_t dropped = 0;
    std::vector<GlDebugMessage> messages;
    auto drain = [&] {
        dropped += queue.take(&messages);
        for (const GlDebugMessage& m : messages) {
            ASSERT_LT(m.source, kThreads);
            ASSERT_GT(static_cast<long>(m.id), last[m.source]) << "thread " << m.source << " out of order";
            last[m.source] = m.id;
            ASSERT_EQ("message " + std::to_string(m.id), m.text);
            taken++;
        }
    };
    for (int i = 0; i < 200; i++) drain();
    for (std::thread& d : drivers) d.join();
    drain();
    EXPECT_EQ(static_cast<std::size_t>(kThreads) * kEach, taken + dropped);
    EXPECT_EQ(0u, queue.take(&messages));
    EXPECT_TRUE(messages.empty());
}

TEST(GlDebugQueue, PastItsLimitMessagesAreCountedNotKept) {
    GlDebugQueue queue;
    for (std::size_t i = 0; i < GlDebugQueue::kMost + 3; i++) queue.push(1, 2, static_cast<unsigned>(i), 3, "x", 1);
    std::vector<GlDebugMessage> messages;
    EXPECT_EQ(3u, queue.take(&messages));
    EXPECT_EQ(GlDebugQueue::kMost, messages.size());
    EXPECT_EQ(GlDebugQueue::kMost - 1, messages.back().id);
    queue.push(1, 2, 7, 3, nullptr, -1);
    EXPECT_EQ(0u, queue.take(&messages));
    ASSERT_EQ(1u, messages.size());
    EXPECT_EQ("", messages[0].text);
}

}  // namespace
