// One checked frame (renderFrame) against the same six GL calls issued inline
// without error checks, in one process, on Mesa's GL. Each frame ends in
// glFinish so the GL's work is counted in both.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "egl_session.h"
#include "log.h"
#include "orvik_exports.h"

namespace {

const GLfloat kVertices[] = {0.0f, 0.5f, -0.5f, -0.5f, 0.5f, -0.5f};

void ignoreLog(int, const char*, const char*, void*) {}

bool startScene(benchmark::State& state, EglSession& session) {
    int w = static_cast<int>(state.range(0));
    int h = static_cast<int>(state.range(1));
    if (!session.openHeadless(w, h)) {
        state.SkipWithError(session.error().c_str());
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

void BM_CheckedFrame(benchmark::State& state) {
    EglSession session;
    if (!startScene(state, session)) return;
    for (auto _ : state) {
        renderFrame();
        glFinish();
    }
}

void BM_BareFrame(benchmark::State& state) {
    EglSession session;
    if (!startScene(state, session)) return;
    float grey = 0.0f;
    for (auto _ : state) {
        grey += 0.01f;
        if (grey > 1.0f) grey = 0.0f;
        bareFrame(grey);
        glFinish();
    }
}

BENCHMARK(BM_CheckedFrame)->Args({480, 800})->Args({64, 64})->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareFrame)->Args({480, 800})->Args({64, 64})->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
