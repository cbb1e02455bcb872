// What reading a frame back before it is presented costs on the GL the
// environment selects: the library's frame (renderFrame) then one way of
// waiting for it, then eglSwapBuffers, each way against glFinish alone, which
// is what a frame costs the host without --verify. The ways take turns frame
// by frame, in an order shuffled each round, so drift hits them alike. Prints
// a table on stdout: each way's median frame time and the share of
// glFinish's frame rate it keeps.
// Usage: read_costs [--size WxH] [--frames N]; exit 0, 2 usage, 3 EGL/GL.
#include <GLES2/gl2.h>
#include <EGL/egl.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "bare_reads.h"
#include "log.h"
#include "loop_arguments.h"
#include "orvik_exports.h"
#include "pbuffer_context.h"

namespace {

// Every this many frames the gathered rows are read into a pixel buffer,
// mapped a frame later, when the copy has long been done.
constexpr int kGatheredFrames = 4;
// The two rows about the triangle's base that --verify read until it read
// every pixel within 8 frames.
constexpr int kBandRows = 2;

struct Reader : BareReads {
    GLuint texture = 0, framebuffer = 0;
    GLuint bandTexture = 0, bandFramebuffer = 0, pixelBuffer = 0;
    long copies = 0;  // frames whose rows were copied
    long eighths = 0;  // frames that read an eighth of the rows
    bool mapPending = false;
    PFNGLMAPBUFFERRANGEEXTPROC mapRange = nullptr;
    PFNGLUNMAPBUFFEROESPROC unmap = nullptr;

    Reader(int w, int h) : BareReads(w, h) {
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 16, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        glGenTextures(1, &bandTexture);
        glBindTexture(GL_TEXTURE_2D, bandTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, kBandRows * kGatheredFrames, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glGenFramebuffers(1, &bandFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, bandFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, bandTexture, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        mapRange = reinterpret_cast<PFNGLMAPBUFFERRANGEEXTPROC>(eglGetProcAddress("glMapBufferRangeEXT"));
        unmap = reinterpret_cast<PFNGLUNMAPBUFFEROESPROC>(eglGetProcAddress("glUnmapBufferOES"));
        glGenBuffers(1, &pixelBuffer);
        glBindBuffer(GL_PIXEL_PACK_BUFFER_NV, pixelBuffer);
        // SwiftShader's ES 2.0 context refuses GL_STREAM_READ.
        glBufferData(GL_PIXEL_PACK_BUFFER_NV, static_cast<GLsizeiptr>(w) * kBandRows * kGatheredFrames * 4, nullptr,
                     GL_STREAM_DRAW);
        glBindBuffer(GL_PIXEL_PACK_BUFFER_NV, 0);
    }

    // Those rows copied on the GL's side each frame; every kGatheredFrames
    // frames one read of the copies into a pixel buffer, mapped the frame after.
    void bandGathered() {
        glBindTexture(GL_TEXTURE_2D, bandTexture);
        int slot = static_cast<int>(copies++ % kGatheredFrames);
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, slot * kBandRows, 2, height / 4 - 1, width - 4, kBandRows);
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindBuffer(GL_PIXEL_PACK_BUFFER_NV, pixelBuffer);
        if (mapPending) {
            size_t bytes = static_cast<size_t>(width) * kBandRows * kGatheredFrames * 4;
            if (void* mapped = mapRange(GL_PIXEL_PACK_BUFFER_NV, 0, static_cast<GLsizeiptr>(bytes), GL_MAP_READ_BIT_EXT)) {
                std::memcpy(pixels.data(), mapped, bytes);
                unmap(GL_PIXEL_PACK_BUFFER_NV);
            }
            mapPending = false;
        }
        if (slot == kGatheredFrames - 1) {
            glBindFramebuffer(GL_FRAMEBUFFER, bandFramebuffer);
            glReadPixels(0, 0, width, kBandRows * kGatheredFrames, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            mapPending = true;
        }
        glBindBuffer(GL_PIXEL_PACK_BUFFER_NV, 0);
    }

    // The points copied on the GL's side into a small texture, then one read of that.
    void gathered() {
        glBindTexture(GL_TEXTURE_2D, texture);
        for (size_t i = 0; i < points.size(); i++) {
            glCopyTexSubImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(i), 0, points[i].x, points[i].y, 1, 1);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glReadPixels(0, 0, static_cast<GLsizei>(points.size()), 1, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
};

struct Way {
    const char* name;
    void (*wait)(Reader&);
    std::vector<double> ms;
};

int usage(const char* why) {
    std::fprintf(stderr, "read_costs: %s\nusage: read_costs [--size WxH] [--frames N]\n", why);
    return 2;
}

// The library checks the GL after its own calls: a way that left a GL error
// would show as an error record in the frame after it.
int errorRecords = 0;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    LoopArguments args = {480, 800, 200};
    if (const char* why = parseLoopArguments(argc, argv, 16, &args)) return usage(why);
    const int width = args.width;
    const int height = args.height;
    const long frames = args.frames;
    quendar_log_set_sink(
        [](int priority, const char*, const char*, void*) { errorRecords += priority >= QUENDAR_LOG_ERROR; }, nullptr,
        QUENDAR_LOG_SINK_ONLY);
    PbufferContext egl;
    const char* failedCall = nullptr;
    if (!openPbufferContext(width, height, &egl, &failedCall)) {
        std::fprintf(stderr, "read_costs: %s failed: EGL error 0x%x\n", failedCall,
                     static_cast<unsigned>(eglGetError()));
        return 3;
    }
    if (!setupGraphics(width, height)) {
        std::fprintf(stderr, "read_costs: setupGraphics failed\n");
        return 3;
    }
    Reader reader(width, height);
    std::vector<Way> ways = {
        {"glFinish", [](Reader&) { glFinish(); }, {}},
        {"one 1x1 read", [](Reader& r) { r.onePixel(); }, {}},
        {"eleven 1x1 reads", [](Reader& r) { r.elevenPixels(); }, {}},
        {"eleven 1x1 reads, glFinish", [](Reader& r) { r.elevenPixels(); glFinish(); }, {}},
        {"two rows, one read", [](Reader& r) { r.band(r.format); }, {}},
        {"two rows as RGBA", [](Reader& r) { r.band(GL_RGBA); }, {}},
        {"two rows gathered", [](Reader& r) { r.bandGathered(); glFinish(); }, {}},
        {"an eighth of the rows", [](Reader& r) { r.eighth(r.eighths++); }, {}},
        {"whole frame", [](Reader& r) { r.wholeFrame(); }, {}},
        {"whole frame, glFinish", [](Reader& r) { r.wholeFrame(); glFinish(); }, {}},
        {"eleven copies, one read", [](Reader& r) { r.gathered(); }, {}},
    };
    // A shuffled turn each round: on SwiftShader a frame after one that ended
    // in glFinish costs a sixth more, whichever way it is.
    std::vector<size_t> turn(ways.size());
    for (size_t i = 0; i < turn.size(); i++) turn[i] = i;
    std::mt19937 shuffler(1);
    for (long n = 0; n < frames; n++) {
        std::shuffle(turn.begin(), turn.end(), shuffler);
        for (size_t i : turn) {
            Way& way = ways[i];
            auto start = std::chrono::steady_clock::now();
            renderFrame();
            way.wait(reader);
            eglSwapBuffers(egl.display, egl.surface);
            way.ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
    }
    if (errorRecords > 0 || glGetError() != GL_NO_ERROR) {
        std::fprintf(stderr, "read_costs: the GL reported errors; the times are not of the frames asked for\n");
        return 3;
    }
    closePbufferContext(&egl);
    double finish = median(ways[0].ms);
    std::printf("%-28s %9s %6s\n", "frame, then", "median", "kept");
    for (const Way& way : ways) {
        double ms = median(way.ms);
        std::printf("%-28s %6.3f ms %6.2f\n", way.name, ms, finish / ms);
    }
    return 0;
}
