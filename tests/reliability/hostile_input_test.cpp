// liborvikjni.so given what a careless host might give it: sizes at the ends
// of int, no current context, a context swapped under it, init after init.
// Each test runs in a process of its own under CTest.
#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <gtest/gtest.h>
#include <jni.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#ifdef __SANITIZE_ADDRESS__
// AddressSanitizer's own count; GCC ships no header that declares it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "egl_context.h"
#include "log_capture.h"
#include "orvik_exports.h"
#include "pixel_probe.h"

extern "C" {
void Java_com_quendar_orvik_OrvikLib_init(JNIEnv*, jobject, jint, jint);
void Java_com_quendar_orvik_OrvikLib_step(JNIEnv*, jobject);
}

namespace {

void init(int width, int height) { Java_com_quendar_orvik_OrvikLib_init(nullptr, nullptr, width, height); }
void step() { Java_com_quendar_orvik_OrvikLib_step(nullptr, nullptr); }

const char kTag[] = "MOXTIL gl_code";

// Ends the process with a message if the scope is not left in time: a call
// that hangs must fail the test, not stall it until CTest's timeout.
class Watchdog {
public:
    explicit Watchdog(const char* what) : what_(what), thread_([this] { watch(); }) {}
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }

private:
    void watch() {
        std::unique_lock<std::mutex> lock(mutex_);
        if (wake_.wait_for(lock, std::chrono::seconds(60), [this] { return done_; })) return;
        std::fprintf(stderr, "FAIL: %s did not return within 60 s\n", what_);
        _exit(1);
    }
    const char* what_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::thread thread_;
};

std::string records(const LogCapture& log) { return "log:\n" + log.dump(); }

bool hasRecord(const LogCapture& log, int prio, const std::string& text) {
    for (const LogRecord& r : log.records())
        if (r.prio == prio && r.tag == kTag && r.text == text) return true;
    return false;
}

void expectViewport(int width, int height) {
    GLint viewport[4] = {-1, -1, -1, -1};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_TRUE(viewport[0] == 0 && viewport[1] == 0 && viewport[2] == width && viewport[3] == height)
        << "expected viewport (0, 0, " << width << ", " << height << ") observed (" << viewport[0] << ", "
        << viewport[1] << ", " << viewport[2] << ", " << viewport[3] << ")";
}

// Inside the triangle green, the corners and just above the apex background.
void expectTriangleOnGrey(int w, int h) {
    SCOPED_TRACE("frame at " + std::to_string(w) + "x" + std::to_string(h));
    Rgba background = readPixel(1, 1);
    EXPECT_TRUE(background.r == background.g && background.g == background.b && background.a == 255)
        << "background is not an opaque grey";
    EXPECT_TRUE(pixelIs(w - 2, h - 2, background));
    EXPECT_TRUE(pixelIs(w / 2, h * 3 / 4 + 2, background)) << "above the apex";
    EXPECT_TRUE(pixelIs(w / 2, h / 2 - h / 12, kGreen)) << "at the centroid";
    EXPECT_TRUE(pixelIs(w / 2 - w / 5, h / 4 + 2, kGreen)) << "near the left base corner";
}

struct SizeCase {
    const char* name;
    int width;
    int height;
};

class InitSize : public ::testing::TestWithParam<SizeCase> {};

// The GL clamps what it cannot hold and rejects negatives; the library logs
// the size as given and whatever error the GL raised, and frames go on.
TEST_P(InitSize, IsLoggedAsGivenWithTheGlsErrorAndFramesGoOn) {
    const SizeCase& c = GetParam();
    const int surface = 64;
    HeadlessContext context;
    ASSERT_TRUE(context.create(surface, surface)) << context.error();
    GLint maxDims[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxDims);
    LogCapture log;

    init(c.width, c.height);
    ASSERT_NE(gProgram, 0u) << records(log);
    const std::string given = "setupGraphics(" + std::to_string(c.width) + ", " + std::to_string(c.height) + ")";
    EXPECT_TRUE(hasRecord(log, QUENDAR_LOG_INFO, given)) << "expected \"" << given << "\" in the " << records(log);
    const bool negative = c.width < 0 || c.height < 0;
    const LogRecord& last = log.records().back();
    if (negative) {
        EXPECT_EQ(last.text, "after glViewport() glError (0x501)\n") << records(log);
        expectViewport(surface, surface);
    } else {
        EXPECT_EQ(last.text.rfind("glGetAttribLocation", 0), 0u) << "expected no GL error, " << records(log);
        expectViewport(std::min(c.width, maxDims[0]), std::min(c.height, maxDims[1]));
    }

    log.clear();
    step();
    EXPECT_TRUE(log.records().empty()) << "a frame after this init logs nothing; " << records(log);
    EXPECT_TRUE(pixelIs(1, 1, grey(3))) << "the first frame clears to 0.01 whatever the viewport";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(Sizes, InitSize,
                         ::testing::Values(SizeCase{"WidthIntMin", INT_MIN, 64}, SizeCase{"WidthMinus1", -1, 64},
                                           SizeCase{"Width0", 0, 64}, SizeCase{"Width1", 1, 64},
                                           SizeCase{"WidthIntMax", INT_MAX, 64},
                                           SizeCase{"HeightIntMin", 64, INT_MIN}, SizeCase{"HeightMinus1", 64, -1},
                                           SizeCase{"Height0", 64, 0}, SizeCase{"Height1", 64, 1},
                                           SizeCase{"HeightIntMax", 64, INT_MAX}),
                         [](const auto& info) { return std::string(info.param.name); });

// What the GL says with no context current, as the library would log it.
std::string glStringRecord(const char* name, GLenum which) {
    const char* value = reinterpret_cast<const char*>(glGetString(which));
    return std::string("GL ") + name + " = " + (value ? value : "(null)") + "\n";
}

enum class NoContext { NeverAny, ReleasedAfterSetup, DestroyedAfterSetup };

std::string noContextName(NoContext state) {
    switch (state) {
        case NoContext::NeverAny: return "NeverAny";
        case NoContext::ReleasedAfterSetup: return "ReleasedAfterSetup";
        case NoContext::DestroyedAfterSetup: return "DestroyedAfterSetup";
    }
    return "?";
}

class WithoutContext : public ::testing::TestWithParam<NoContext> {};

// With no context current the GL's calls do nothing: init and step return,
// the log says what glGetString and glGetError gave, and no program is built.
TEST_P(WithoutContext, InitAndStepReturnAndLogWhatTheGlReports) {
    HeadlessContext context;
    if (GetParam() != NoContext::NeverAny) {
        ASSERT_TRUE(context.create(64, 64)) << context.error();
        init(64, 64);
        ASSERT_NE(gProgram, 0u);
        if (GetParam() == NoContext::ReleasedAfterSetup) {
            ASSERT_TRUE(eglMakeCurrent(eglGetCurrentDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT));
        } else {
            context.destroy();
        }
    }
    ASSERT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "the GL reports an error with no context";
    const std::vector<std::string> expected = {
        glStringRecord("Version", GL_VERSION),       glStringRecord("Vendor", GL_VENDOR),
        glStringRecord("Renderer", GL_RENDERER),     glStringRecord("Extensions", GL_EXTENSIONS),
        "setupGraphics(64, 64)",                     "Could not create program.",
    };

    LogCapture log;
    {
        Watchdog watchdog("init and 3 steps with no current context");
        init(64, 64);
        for (int frame = 0; frame < 3; ++frame) step();
    }
    EXPECT_EQ(gProgram, 0u) << "a program was built without a context";
    std::vector<std::string> seen;
    for (const LogRecord& r : log.records()) seen.push_back(r.text);
    EXPECT_EQ(seen, expected) << records(log);
    EXPECT_EQ(log.records().back().prio, QUENDAR_LOG_ERROR);
}

INSTANTIATE_TEST_SUITE_P(States, WithoutContext,
                         ::testing::Values(NoContext::NeverAny, NoContext::ReleasedAfterSetup,
                                           NoContext::DestroyedAfterSetup),
                         [](const auto& info) { return noContextName(info.param); });

// The program the library holds belongs to the old context: a frame before the
// next init says so through the GL's error, and init makes frames right again.
TEST(NewContext, FramesVerifyAgainAfterInitInTheNextContext) {
    {
        HeadlessContext first;
        ASSERT_TRUE(first.create(64, 64)) << first.error();
        init(64, 64);
        step();
        expectTriangleOnGrey(64, 64);
    }
    HeadlessContext second;
    ASSERT_TRUE(second.create(200, 120)) << second.error();
    LogCapture log;
    step();
    std::vector<std::string> seen;
    for (const LogRecord& r : log.records()) seen.push_back(r.text);
    EXPECT_EQ(seen, std::vector<std::string>{"after glUseProgram() glError (0x501)\n"})
        << "a frame with the old context's program; " << records(log);

    log.clear();
    init(200, 120);
    ASSERT_NE(gProgram, 0u) << records(log);
    EXPECT_TRUE(glIsProgram(gProgram));
    for (int frame = 0; frame < 3; ++frame) step();
    expectViewport(200, 120);
    expectTriangleOnGrey(200, 120);
    EXPECT_TRUE(pixelIs(1, 1, grey(13))) << "frame 5 of the process clears to 0.05";
}

size_t heapInUse() {
#ifdef __SANITIZE_ADDRESS__
    return __sanitizer_get_current_allocated_bytes();
#else
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

int gErrorRecords = 0;

// Counts error records only: keeping 60,000 records would itself grow the heap.
void countErrors(int prio, const char*, const char*, void*) {
    if (prio >= QUENDAR_LOG_ERROR) ++gErrorRecords;
}

struct Round {
    size_t heapWithPrograms;
    size_t heapAfter;
};

// 10,000 inits, checked to keep one live program each, which the test then
// deletes: after that no shader or program name may be left.
Round initManyTimesThenDeletePrograms(int inits) {
    std::vector<GLuint> programs;
    programs.reserve(static_cast<size_t>(inits));
    for (int i = 0; i < inits; ++i) {
        init(64, 64);
        programs.push_back(gProgram);
    }
    step();
    expectTriangleOnGrey(64, 64);
    const std::set<GLuint> distinct(programs.begin(), programs.end());
    EXPECT_EQ(distinct.size(), static_cast<size_t>(inits)) << "init handed out a program name twice";
    EXPECT_EQ(distinct.count(0u), 0u) << "an init built no program";
    int live = 0;
    for (GLuint p : programs) live += glIsProgram(p) ? 1 : 0;
    EXPECT_EQ(live, inits) << "programs alive out of " << inits << " kept";
    Round round{heapInUse(), 0};

    glUseProgram(0);
    for (GLuint p : programs) glDeleteProgram(p);
    glFinish();
    // An init makes its two shaders before the program, so names stop at the last program.
    int leftOver = 0;
    for (GLuint name = 1; name <= *distinct.rbegin(); ++name)
        leftOver += (glIsProgram(name) || glIsShader(name)) ? 1 : 0;
    EXPECT_EQ(leftOver, 0) << "shaders or programs left after deleting the programs init kept";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    round.heapAfter = heapInUse();
    return round;
}

// Each init keeps one program and nothing else. The first round takes the
// GL's pools to their high-water mark of 10,000 live programs; a second
// round must then leave the heap where the first left it.
TEST(ManyInits, KeepOneProgramEachAndNothingElse) {
    constexpr int kInits = 10000;
    HeadlessContext context;
    ASSERT_TRUE(context.create(64, 64)) << context.error();
    // Mesa keeps about 0.5 MB per linked program on llvmpipe: 10,000 of them
    // outgrow a 32-bit address space, and Mesa crashes when malloc fails.
    const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (sizeof(void*) < 8 && renderer.find("llvmpipe") != std::string::npos)
        GTEST_SKIP() << kInits << " llvmpipe programs do not fit a 32-bit address space";
    // A fault of the stack, not ours: measured on Mesa 22.3.6, the heap grows
    // by 1.38 GB over the second round, which memcheck shows as 137,520 bytes
    // lost per glLinkProgram in swrast_dri.so (memcheck-virgl.supp).
    if (renderer.rfind("virgl", 0) == 0)
        GTEST_SKIP() << "known fault of virgl: Mesa's virgl client (swrast_dri.so) keeps about 138 KB of "
                        "heap per program after glDeleteProgram, +1.38 GB over "
                     << kInits << " inits";
    quendar_log_set_sink(countErrors, nullptr, QUENDAR_LOG_SINK_ONLY);
    init(64, 64);
    step();
    glDeleteProgram(gProgram);
    const size_t heapBefore = heapInUse();
    const Round first = initManyTimesThenDeletePrograms(kInits);
    const Round second = initManyTimesThenDeletePrograms(kInits);
    quendar_log_set_sink(nullptr, nullptr, QUENDAR_LOG_SINK_ONLY);
    EXPECT_EQ(gErrorRecords, 0) << "error records logged";

    const long long grown = static_cast<long long>(second.heapAfter) - static_cast<long long>(first.heapAfter);
    std::printf("heap in use: %zu at start; round 1: %zu with %d programs, %zu after deleting them; "
                "round 2: %zu, %zu (%+lld bytes)\n",
                heapBefore, first.heapWithPrograms, kInits, first.heapAfter, second.heapWithPrograms,
                second.heapAfter, grown);
    // A block an init forgot would cost at least 16 bytes a call; what the GL
    // keeps for ever higher names is a few bytes a call.
    EXPECT_LT(grown, 16LL * kInits) << "heap grew by " << grown << " bytes over the second " << kInits << " inits";
}

}  // namespace
