// Runs N frames on the scripted no-op GL; run under callgrind at two frame
// counts, the difference is what N frames cost with setup cancelled out.
#include <cstdio>
#include <cstdlib>

#include "log.h"
#include "orvik_exports.h"
#include "scripted_gl.h"

int main(int argc, char** argv) {
    long frames = argc == 2 ? std::strtol(argv[1], nullptr, 10) : 0;
    if (frames <= 0) {
        std::fprintf(stderr, "usage: frame_loop FRAMES\n");
        return 2;
    }
    quendar_log_set_sink([](int, const char*, const char*, void*) {}, nullptr, QUENDAR_LOG_SINK_ONLY);
    scriptedGlReset();
    setupGraphics(480, 800);
    scriptedGlScript().noop = true;
    for (long i = 0; i < frames; ++i) renderFrame();
    return 0;
}
