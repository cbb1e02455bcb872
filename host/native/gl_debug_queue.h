// The driver's KHR_debug messages of one session, queued by its callback on
// whatever thread the driver calls it from, and taken in order by the thread
// that drains them between frames.
#ifndef ORVIK_HOST_GL_DEBUG_QUEUE_H
#define ORVIK_HOST_GL_DEBUG_QUEUE_H

#include <cstddef>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

struct GlDebugMessage {
    unsigned source;
    unsigned type;
    unsigned id;
    unsigned severity;
    std::string text;
};

class GlDebugQueue {
public:
    // Past this many between two drains the driver is flooding: the rest are counted, not kept.
    static constexpr std::size_t kMost = 4096;

    // length < 0: text ends at its NUL, as KHR_debug allows.
    void push(unsigned source, unsigned type, unsigned id, unsigned severity, const char* text, long length) {
        std::string copy = text == nullptr ? std::string() : length < 0 ? std::string(text)
                                                                          : std::string(text, static_cast<std::size_t>(length));
        std::lock_guard<std::mutex> hold(lock_);
        if (messages_.size() >= kMost) {
            dropped_++;
            return;
        }
        messages_.push_back({source, type, id, severity, std::move(copy)});
    }

    // Every message queued since the last take, in the order they came; returns how many were dropped meanwhile.
    std::size_t take(std::vector<GlDebugMessage>* into) {
        into->clear();
        std::lock_guard<std::mutex> hold(lock_);
        into->swap(messages_);
        std::size_t dropped = dropped_;
        dropped_ = 0;
        return dropped;
    }

private:
    std::mutex lock_;
    std::vector<GlDebugMessage> messages_;
    std::size_t dropped_ = 0;
};

#endif
