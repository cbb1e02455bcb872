// One checked frame (renderFrame) against the same six GL calls issued inline
// without error checks, in one process, on Mesa's GL. Each frame ends in
// glFinish so the GL's work is counted in both.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "log.h"
#include "orvik_exports.h"
#include "session_factory.h"

namespace {

const GLfloat kVertices[] = {0.0f, 0.5f, -0.5f, -0.5f, 0.5f, -0.5f};

void ignoreLog(int, const char*, const char*, void*) {}

bool startScene(benchmark::State& state, std::unique_ptr<RenderSession>* session) {
    int w = static_cast<int>(state.range(0));
    int h = static_cast<int>(state.range(1));
    SessionFailure failure;
    *session = openSession(HeadlessPbuffer{w, h}, &failure);
    if (*session == nullptr) {
        state.SkipWithError(failure.message.c_str());
        return false;
    }
    quendar_log_set_sink(ignoreLog, nullptr, QUENDAR_LOG_SINK_ONLY);
    if (!setupGraphics(w, h)) {
        state.SkipWithError("setupGraphics failed");
        return false;
    }
    return true;
}

void bareFrame(float grey) {
    glClearColor(grey, grey, grey, 1.0f);
    glClear(GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT);
    glUseProgram(gProgram);
    glVertexAttribPointer(gvPositionHandle, 2, GL_FLOAT, GL_FALSE, 0, kVertices);
    glEnableVertexAttribArray(gvPositionHandle);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

// Both kinds in one context, in alternating batches whose order flips each
// iteration (the batch after a switch runs a little slower), so drift and
// order hit both alike; reports the ratio of their times.
void BM_CheckedOverBare(benchmark::State& state) {
    std::unique_ptr<RenderSession> session;
    if (!startScene(state, &session)) return;
    using Clock = std::chrono::steady_clock;
    constexpr int kBatch = 20;
    Clock::duration checked{}, bare{};
    float grey = 0.0f;
    // The first draw compiles the shaders' variants; keep that out of both.
    for (int i = 0; i < kBatch; ++i) {
        renderFrame();
        bareFrame(grey);
    }
    glFinish();
    bool checkedFirst = true;
    for (auto _ : state) {
        for (int half = 0; half < 2; ++half) {
            bool runChecked = (half == 0) == checkedFirst;
            Clock::time_point start = Clock::now();
            for (int i = 0; i < kBatch; ++i) {
                if (runChecked) {
                    renderFrame();
                } else {
                    grey += 0.01f;
                    if (grey > 1.0f) grey = 0.0f;
                    bareFrame(grey);
                }
                glFinish();
            }
            (runChecked ? checked : bare) += Clock::now() - start;
        }
        checkedFirst = !checkedFirst;
    }
    double frames = static_cast<double>(state.iterations()) * kBatch;
    double checkedUs = std::chrono::duration<double, std::micro>(checked).count() / frames;
    double bareUs = std::chrono::duration<double, std::micro>(bare).count() / frames;
    state.counters["checked_us"] = checkedUs;
    state.counters["bare_us"] = bareUs;
    state.counters["checked_over_bare"] = checkedUs / bareUs;
}

BENCHMARK(BM_CheckedOverBare)->Args({480, 800})->Args({64, 64})->UseRealTime()->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
