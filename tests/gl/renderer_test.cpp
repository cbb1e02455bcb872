// liborvikjni.so in a real GL ES 2.0 context: its log, its frames, its errors.
// Each test runs in a process of its own under CTest, so the library's state
// (the grey level above all) starts from a fresh load.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <jni.h>

#include "egl_context.h"
#include "log_capture.h"
#include "orvik_exports.h"
#include "pixel_probe.h"
#include "test_shaders.h"

extern "C" {
// Declared by hand because orvik_exports.h leaves the JNI methods out. The names and the C linkage
// must match the library's definitions, or the test does not link.
void Java_com_quendar_orvik_OrvikLib_init(JNIEnv*, jobject, jint, jint);
void Java_com_quendar_orvik_OrvikLib_step(JNIEnv*, jobject);
}

namespace {

// Must stay equal to LOG_TAG in gl_code.cpp, since logIs compares tags as well as texts.
const char kTag[] = "MOXTIL gl_code";

// Shared by all tests in the process, unlike the fixture's members, which are made anew for each
// test.
bool gLibraryUsed = false;

class Renderer : public ::testing::Test {
protected:
    void SetUp() override {
        // Read before the flag is set: the first test in a process sees true, and any later one
        // sees false.
        libraryWasFresh_ = !gLibraryUsed;
        gLibraryUsed = true;
    }

    // Separate from SetUp so that each test picks its own surface size. It returns void because
    // ASSERT_TRUE can only be used in a void function.
    void start(int width, int height) {
        ASSERT_TRUE(context_.create(width, height)) << context_.error();
    }

    // Needs a current context: without one glGetString may return null, from which no std::string
    // can be made.
    std::string glString(GLenum name) { return reinterpret_cast<const char*>(glGetString(name)); }

    HeadlessContext context_;
    LogCapture log_;
    bool libraryWasFresh_ = false;
};

::testing::AssertionResult logIs(const LogCapture& log, const std::vector<LogRecord>& expected) {
    const auto& seen = log.records();
    // Sizes are compared first, so the loop can index both lists with one counter. It stops at the
    // first record that differs.
    bool same = seen.size() == expected.size();
    for (size_t i = 0; same && i < seen.size(); ++i) {
        same = seen[i].prio == expected[i].prio && seen[i].tag == expected[i].tag &&
               seen[i].text == expected[i].text;
    }
    if (same) return ::testing::AssertionSuccess();
    std::string text = "expected log:\n";
    for (const LogRecord& r : expected) text += "  [" + std::to_string(r.prio) + "] " + r.tag + ": " + r.text + "\n";
    return ::testing::AssertionFailure() << text << "observed log:\n" << log.dump();
}

// Together with error() below, builds an expected record under the library's tag, so that a test
// spells out only the text.
LogRecord info(const std::string& text) { return {QUENDAR_LOG_INFO, kTag, text}; }
LogRecord error(const std::string& text) { return {QUENDAR_LOG_ERROR, kTag, text}; }

// Window coordinates of a point given in the library's clip space.
int toWindow(float clip, int size) { return static_cast<int>(std::floor((clip + 1.0f) * 0.5f * size)); }

// The triangle (0, 0.5), (-0.5, -0.5), (0.5, -0.5) on the background grey.
void expectScene(int w, int h, Rgba background) {
    SCOPED_TRACE("scene at " + std::to_string(w) + "x" + std::to_string(h));
    // Points one pixel in from each corner, and one at w / 8, which is clip x = -0.75 and so left
    // of the whole triangle.
    const int corners[][2] = {{1, 1}, {w - 2, 1}, {1, h - 2}, {w - 2, h - 2}, {w / 8, h / 2}};
    for (const auto& p : corners) EXPECT_TRUE(pixelIs(p[0], p[1], background));

    // Inside: the centroid, and points weighted 0.9 toward each vertex.
    const float inside[][2] = {{0.0f, -1.0f / 6}, {0.0f, 0.4f}, {-0.425f, -0.45f}, {0.425f, -0.45f}};
    // At 64x64 the centroid (0, -1/6) falls on pixel (32, 26), and the point (0, 0.4) near the
    // apex on (32, 44).
    for (const auto& p : inside) EXPECT_TRUE(pixelIs(toWindow(p[0], w), toWindow(p[1], h), kGreen));

    // Just outside: above the apex, below the base, beside both slanted edges.
    const int outside[][2] = {{w / 2, toWindow(0.5f, h) + 2},
                              {w / 2, toWindow(-0.5f, h) - 3},
                              {toWindow(-0.25f, w) - 3, h / 2},
                              {toWindow(0.25f, w) + 3, h / 2},
                              {toWindow(-0.5f, w) - 3, toWindow(-0.5f, h) + 1},
                              {toWindow(0.5f, w) + 3, toWindow(-0.5f, h) + 1}};
    // The margins of two or three pixels keep the probes off the edges, where rasterisation
    // decides. At 64x64 the slanted edges cross the middle row at x = 24 and 40, so the probes
    // there sit at 21 and 43.
    for (const auto& p : outside) EXPECT_TRUE(pixelIs(p[0], p[1], background));
}

TEST_F(Renderer, SetupLogsGlStringsSizeAndAttributeAndSetsViewport) {
    start(480, 800);
    ASSERT_TRUE(setupGraphics(480, 800));
    // Asked of the program afresh, so both the logged number and the stored handle are checked
    // against GL itself.
    GLint location = glGetAttribLocation(gProgram, "vPosition");
    // The whole log must match in order, so an extra record, such as one for a GL error during
    // setup, fails the test too.
    EXPECT_TRUE(logIs(log_, {info("GL Version = " + glString(GL_VERSION) + "\n"),
                             info("GL Vendor = " + glString(GL_VENDOR) + "\n"),
                             info("GL Renderer = " + glString(GL_RENDERER) + "\n"),
                             info("GL Extensions = " + glString(GL_EXTENSIONS) + "\n"),
                             info("setupGraphics(480, 800)"),
                             info("glGetAttribLocation(\"vPosition\") = " + std::to_string(location) + "\n")}));
    EXPECT_EQ(gvPositionHandle, static_cast<GLuint>(location));

    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], 480);
    EXPECT_EQ(viewport[3], 800);

    // Both shaders stay attached, already flagged to go with the program.
    ASSERT_TRUE(glIsProgram(gProgram));
    GLuint shaders[2] = {0, 0};
    GLsizei count = 0;
    glGetAttachedShaders(gProgram, 2, &count, shaders);
    // Asserted before the loop, which would otherwise ask GL about shader name 0.
    ASSERT_EQ(count, 2);
    for (GLuint shader : shaders) {
        GLint flagged = GL_FALSE;
        // createProgram deletes both shaders while they are attached; GL then only flags them and
        // frees them when the program goes.
        glGetShaderiv(shader, GL_DELETE_STATUS, &flagged);
        EXPECT_EQ(flagged, GL_TRUE) << "shader " << shader;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The parameter is a pair of width and height.
class RendererScene : public Renderer, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(RendererScene, FrameShowsGreenTriangleCentredOnGrey) {
    auto [w, h] = GetParam();
    start(w, h);
    ASSERT_TRUE(setupGraphics(w, h));
    for (int frame = 0; frame < 3; ++frame) renderFrame();
    // Read back rather than computed, because the grey level depends on how many frames the
    // process has drawn so far. Pixel (0, 0) is outside the triangle at each of the sizes used.
    Rgba background = readPixel(0, 0);
    EXPECT_TRUE(background.r == background.g && background.g == background.b && background.a == 255)
        << "background is not an opaque grey";
    expectScene(w, h, background);
    // Drops the records of the setup and the first frames, so the check below sees one frame
    // alone.
    log_.clear();
    renderFrame();
    EXPECT_TRUE(logIs(log_, {})) << "a clean frame logs nothing";
}

// A tall, a square and a wide surface: width and height mixed up would pass on the square one but
// not on the others.
INSTANTIATE_TEST_SUITE_P(Sizes, RendererScene,
                         ::testing::Values(std::make_pair(480, 800), std::make_pair(64, 64),
                                           std::make_pair(200, 120)),
                         [](const auto& info) {
                             // Gives test names such as 480x800; the framework accepts only
                             // letters, digits and underscores here.
                             return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

TEST_F(Renderer, GreyCyclesFromFirstFrameAndInitDoesNotDisturbIt) {
    // The levels below are counted from the library's first frame, so a frame drawn by an earlier
    // test in the same process would shift them all.
    if (!libraryWasFresh_) GTEST_SKIP() << "needs a freshly loaded library: run it alone, as ctest does";
    start(64, 64);

    // Step before init: program 0, attribute 0, the clear still shows.
    renderFrame();
    // 0.01 * 255 = 2.55, which rounds to 3.
    EXPECT_TRUE(pixelIs(1, 1, grey(3))) << "frame 1 clears to 0.01";
    EXPECT_EQ(gProgram, 0u);
    for (const LogRecord& r : log_.records()) {
        EXPECT_EQ(r.prio, QUENDAR_LOG_INFO) << r.text;
        // rfind with position 0 can match only at the start, so this is a prefix test. GL errors
        // are allowed in this frame, but no other records are.
        EXPECT_EQ(r.text.rfind("after gl", 0), 0u) << "unexpected record: " << r.text;
    }

    ASSERT_TRUE(setupGraphics(64, 64));
    renderFrame();
    // 0.02 * 255 = 5.1, which rounds to 5. Had the setup reset the grey, this frame would show 3
    // again.
    EXPECT_TRUE(pixelIs(1, 1, grey(5))) << "frame 2 clears to 0.02 after an init";

    // The cycle is 101 frames long: white at 100, black at 101, 0.01 again at 102, then white at
    // 201 and black at 202.
    const struct {
        int frame;
        int level;
    } checkpoints[] = {{50, 128}, {100, 255}, {101, 0}, {102, 3}, {201, 255}, {202, 0}};
    // Two frames have been drawn above. The counter carries on across the checkpoints, so they
    // must be listed in rising order.
    int frame = 2;
    for (const auto& c : checkpoints) {
        while (frame < c.frame) {
            renderFrame();
            ++frame;
        }
        EXPECT_TRUE(pixelIs(1, 1, grey(c.level))) << "frame " << c.frame;
    }
}

TEST_F(Renderer, InitTwiceBuildsTwoProgramsAndFramesUseTheSecond) {
    start(64, 64);
    ASSERT_TRUE(setupGraphics(64, 64));
    // Saved because the next setup overwrites gProgram without deleting what it names.
    GLuint first = gProgram;
    ASSERT_TRUE(setupGraphics(64, 64));
    GLuint second = gProgram;
    EXPECT_NE(first, second);
    EXPECT_TRUE(glIsProgram(first)) << "the first program is left to the host";
    renderFrame();
    GLint current = 0;
    // The setup itself never makes a program current; renderFrame does, so this is read after a
    // frame.
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(static_cast<GLuint>(current), second);
    expectScene(64, 64, readPixel(0, 0));
}

TEST_F(Renderer, NegativeWidthLogsViewportErrorAndLeavesViewport) {
    start(64, 64);
    ASSERT_TRUE(setupGraphics(64, 64));
    log_.clear();
    // Still true, because only a failed program build makes the setup return false.
    EXPECT_TRUE(setupGraphics(-1, 64));
    const auto& records = log_.records();
    // Guards the index below: records 0 to 3 are the four GL strings and record 4 is the size
    // line.
    ASSERT_GT(records.size(), 4u) << log_.dump();
    EXPECT_EQ(records[4].text, "setupGraphics(-1, 64)");
    // 0x501 is GL_INVALID_VALUE. The viewport is the last thing the setup checks, so its error is
    // the last record.
    EXPECT_EQ(records.back().text, "after glViewport() glError (0x501)\n");
    EXPECT_EQ(records.back().prio, QUENDAR_LOG_INFO);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    // A GL command that fails with this error changes no state, so the size from the first setup
    // remains.
    EXPECT_EQ(viewport[2], 64);
    EXPECT_EQ(viewport[3], 64);
}

TEST_F(Renderer, MissingAttributeLogsInvalidValueTwicePerFrame) {
    start(64, 64);
    ASSERT_TRUE(setupGraphics(64, 64));
    // The value -1 takes when stored unsigned, which is how the library would hold the location of
    // an attribute the program lacks.
    gvPositionHandle = 0xFFFFFFFFu;
    log_.clear();
    renderFrame();
    renderFrame();
    const LogRecord pointer = info("after glVertexAttribPointer() glError (0x501)\n");
    const LogRecord enable = info("after glEnableVertexAttribArray() glError (0x501)\n");
    // Two frames give four records. The draw adds none, so the bad index costs exactly two errors
    // per frame.
    EXPECT_TRUE(logIs(log_, {pointer, enable, pointer, enable}));
}

TEST_F(Renderer, InvalidShaderTypeReturnsZeroAndLogsNothing) {
    start(64, 64);
    // GL_TEXTURE_2D is a real enum but not a shader type, so glCreateShader returns 0 and
    // loadShader leaves before it compiles or logs anything.
    EXPECT_EQ(loadShader(GL_TEXTURE_2D, "void main() {}\n"), 0u);
    EXPECT_TRUE(logIs(log_, {}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_ENUM)) << "the GL's own error stays pending";
}

// Builds what the driver itself says about a source or a pair, for comparison.
std::string compileLog(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The reported length counts the terminating NUL, so the string has room for all that GL
    // writes.
    std::string text(static_cast<size_t>(length), '\0');
    glGetShaderInfoLog(shader, length, nullptr, text.data());
    glDeleteShader(shader);
    // Cuts at the first NUL, as printing with %s does, so the text can be compared with the
    // library's record. A reported length of 5 leaves at most 4 characters.
    text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
    return text;
}

std::string linkLog(const char* vertex, const char* fragment) {
    GLuint program = glCreateProgram();
    const char* sources[] = {vertex, fragment};
    const GLenum types[] = {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER};
    for (int i = 0; i < 2; ++i) {
        GLuint shader = glCreateShader(types[i]);
        glShaderSource(shader, 1, &sources[i], nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        // Only flags the shader while it is attached, so deleting the program below frees it as
        // well.
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string text(static_cast<size_t>(length), '\0');
    glGetProgramInfoLog(program, length, nullptr, text.data());
    glDeleteProgram(program);
    text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
    return text;
}

TEST_F(Renderer, FailedBuildsLogTheDriversInfoLogAndReturnZero) {
    start(64, 64);
    // The expected texts are built while this table is filled in, which calls GL, so the context
    // must already be current.
    const struct {
        const char* name;
        const char* vertex;
        const char* fragment;
        std::string expected;
    } cases[] = {
        {"vertex does not compile", kBadSource, kGoodFragment,
         "Could not compile shader 35633:\n" + compileLog(GL_VERTEX_SHADER, kBadSource) + "\n"},
        {"fragment does not compile", kGoodVertex, kBadSource,
         "Could not compile shader 35632:\n" + compileLog(GL_FRAGMENT_SHADER, kBadSource) + "\n"},
        {"pair does not link", kGoodVertex, kFragmentReadingVarying,
         "Could not link program:\n" + linkLog(kGoodVertex, kFragmentReadingVarying) + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case must leave a single record. A vertex shader that fails also ends the build, so
        // the fragment shader adds nothing.
        log_.clear();
        EXPECT_EQ(createProgram(c.vertex, c.fragment), 0u);
        EXPECT_TRUE(logIs(log_, {error(c.expected)}));
    }
    // The driver's words, not an empty log: Mesa names the offending identifier.
    EXPECT_NE(compileLog(GL_VERTEX_SHADER, kBadSource).find("undeclared"), std::string::npos);
    // A failed compile or link is reported through a status and an info log, not as a GL error.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(Renderer, JniEntryPointsRunSetupAndFrame) {
    start(64, 64);
    // Null is enough for both arguments because the entry points use neither of them.
    Java_com_quendar_orvik_OrvikLib_init(nullptr, nullptr, 64, 64);
    ASSERT_NE(gProgram, 0u) << log_.dump();
    // Four GL strings, the size and the attribute location; a GL error would add a seventh.
    EXPECT_EQ(log_.records().size(), 6u) << log_.dump();
    Java_com_quendar_orvik_OrvikLib_step(nullptr, nullptr);
    expectScene(64, 64, readPixel(0, 0));
}

}  // namespace
