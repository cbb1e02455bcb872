// The library's own cost per frame: renderFrame() on the scripted GL in its
// no-op mode, where every GL call returns at once.
#include <benchmark/benchmark.h>

#include "log.h"
#include "orvik_exports.h"
#include "scripted_gl.h"

namespace {

void ignoreLog(int, const char*, const char*, void*) {}

void BM_RenderFrameNoopGl(benchmark::State& state) {
    quendar_log_set_sink(ignoreLog, nullptr, QUENDAR_LOG_SINK_ONLY);
    scriptedGlReset();
    setupGraphics(480, 800);
    scriptedGlScript().noop = true;
    for (auto _ : state) renderFrame();
}

BENCHMARK(BM_RenderFrameNoopGl);

}  // namespace

BENCHMARK_MAIN();
