// The host's side of the platform's lifecycle, with the built liborvikjni.so
// in a real context: surfaces replaced under a kept context, contexts lost
// and made anew, a context kept current while it has no surface, and the
// count of GL objects that tells whether the host keeps one program per
// context; and the headless session itself, opened in one step or two, and
// refused a size past its pbuffers.
#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "gl_objects.h"
#include "log_capture.h"
#include "orvik_exports.h"
#include "pixel_probe.h"
#include "session_factory.h"

namespace {

// Past any name the library's few objects could have taken.
constexpr GLuint kSweep = 1024;

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        SessionFailure failure;
        session_ = openSession(HeadlessPbuffer{64, 48}, &failure);
        ASSERT_NE(session_, nullptr) << failure.message;
    }

    ::testing::AssertionResult objectsAre(int programs, int shaders) {
        // Both counts must match exactly, so a leaked object fails the check just as a missing one
        // does.
        GlObjectCount c = countGlObjects(kSweep);
        if (c.programs == programs && c.shaders == shaders) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << c.programs << " programs and " << c.shaders << " shaders alive, not "
                                             << programs << " and " << shaders;
    }

    ::testing::AssertionResult surfaceIs(int width, int height) {
        int w = 0;
        int h = 0;
        if (!session_->surfaceSize(&w, &h)) return ::testing::AssertionFailure() << session_->egl().error();
        if (w == width && h == height) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "surface " << w << "x" << h << ", not " << width << "x" << height;
    }

    std::unique_ptr<RenderSession> session_;
    LogCapture log_;
};

TEST_F(Lifecycle, HostReadsTheProgramTheLibraryBuiltThroughItsExport) {
    std::string error;
    // The pointer is taken before the setup and read after it, which works because it addresses
    // the variable and not a copy of its value.
    const GLuint* program = libraryProgram(&error);
    ASSERT_NE(program, nullptr) << error;
    EXPECT_EQ(program, &gProgram);
    ASSERT_TRUE(setupGraphics(64, 48));
    EXPECT_NE(*program, 0u);
}

TEST_F(Lifecycle, EachInitLeavesAProgramUnlessTheHostDeletesTheOneBefore) {
    ASSERT_TRUE(setupGraphics(64, 48));
    EXPECT_TRUE(objectsAre(1, 2)) << "one program, its two shaders attached";
    ASSERT_TRUE(setupGraphics(64, 48));
    EXPECT_TRUE(objectsAre(2, 4)) << "the library does not delete the program before";

    // In use by the last frame: GL would keep it until another program is.
    renderFrame();
    // gProgram keeps the deleted name afterwards, so a new setup has to come before the next
    // frame.
    deleteProgramNow(gProgram);
    EXPECT_TRUE(objectsAre(1, 2)) << "the current program, deleted, went at once with its shaders";
    ASSERT_TRUE(setupGraphics(64, 48));
    renderFrame();
    // The centre of a 64x48 surface is close to clip (0, 0), where the triangle spans x from -0.25
    // to 0.25.
    EXPECT_TRUE(pixelIs(32, 24, kGreen)) << "the new program draws";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(Lifecycle, ReplacedSurfaceTakesItsSizeAndTheContextKeepsItsObjects) {
    ASSERT_TRUE(setupGraphics(64, 48));
    GLuint program = gProgram;
    ASSERT_TRUE(session_->replaceSurface(48, 64)) << session_->egl().error();
    EXPECT_TRUE(surfaceIs(48, 64));
    EXPECT_TRUE(glIsProgram(program)) << "the context stayed";
    ASSERT_TRUE(setupGraphics(48, 64));
    renderFrame();
    EXPECT_TRUE(pixelIs(24, 32, kGreen));
    EXPECT_TRUE(pixelIs(1, 62, readPixel(1, 1))) << "the clear reaches the new surface's top";
}

TEST_F(Lifecycle, RestoredContextIsANewOneWithNoObjects) {
    ASSERT_TRUE(setupGraphics(64, 48));
    session_->releaseContext();
    EXPECT_FALSE(session_->egl().hasContext());
    ASSERT_TRUE(session_->restoreContext(32, 32)) << session_->egl().error();
    EXPECT_TRUE(surfaceIs(32, 32));
    EXPECT_TRUE(objectsAre(0, 0)) << "the program went with the context it was built in";
    ASSERT_TRUE(setupGraphics(32, 32));
    EXPECT_TRUE(objectsAre(1, 2));
    renderFrame();
    EXPECT_TRUE(pixelIs(16, 16, kGreen));
}

// A pause that keeps the context: its surface goes, it stays current on what
// holds it, and the next surface is made current with the same context and
// its objects, so the program before is the host's to delete.
TEST_F(Lifecycle, KeptContextHoldsItsObjectsWithoutItsSurfaceAndTakesTheNextOne) {
    using Hold = RenderSession::ContextHold;
    const struct {
        Hold hold;
        const char* name;
    } holds[] = {{Hold::kSurfaceless, "surfaceless"}, {Hold::kPbuffer1x1, "pbuffer 1x1"}};
    for (const auto& h : holds) {
        SCOPED_TRACE(h.name);
        if (h.hold == Hold::kSurfaceless && !session_->egl().hasExtension("EGL_KHR_surfaceless_context")) {
            ADD_FAILURE() << "EGL offers no EGL_KHR_surfaceless_context on the surfaceless platform";
            continue;
        }
        ASSERT_TRUE(setupGraphics(64, 48));
        GLuint program = gProgram;
        EGLContext context = session_->egl().context();
        ASSERT_TRUE(session_->keepContextHeldBy(h.hold)) << session_->egl().error();
        EXPECT_EQ(eglGetCurrentContext(), context);
        EXPECT_EQ(eglGetCurrentSurface(EGL_DRAW) == EGL_NO_SURFACE, h.hold == Hold::kSurfaceless);
        EXPECT_TRUE(glIsProgram(program)) << "the context is current and holds its program";

        ASSERT_TRUE(session_->replaceSurface(40, 56)) << session_->egl().error();
        EXPECT_TRUE(surfaceIs(40, 56));
        EXPECT_EQ(eglGetCurrentContext(), context);
        EXPECT_TRUE(glIsProgram(program)) << "the program from before the pause";
        deleteProgramNow(program);
        ASSERT_TRUE(setupGraphics(40, 56));
        EXPECT_TRUE(objectsAre(1, 2));
        renderFrame();
        EXPECT_TRUE(pixelIs(20, 28, kGreen));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        deleteProgramNow(gProgram);
    }
}

// What the host asks for: surfaceless where EGL offers it, as Mesa does here.
TEST_F(Lifecycle, KeptContextIsHeldSurfacelessWhereEglOffersIt) {
    RenderSession::ContextHold held = RenderSession::ContextHold::kPbuffer1x1;
    ASSERT_TRUE(session_->keepContext(&held)) << session_->egl().error();
    EXPECT_EQ(held == RenderSession::ContextHold::kSurfaceless,
              session_->egl().hasExtension("EGL_KHR_surfaceless_context"));
    EXPECT_FALSE(session_->egl().hasExtension("EGL_KHR_surfaceless")) << "a word of the list, not a prefix";
    ASSERT_TRUE(session_->replaceSurface(16, 16)) << session_->egl().error();
    EXPECT_TRUE(surfaceIs(16, 16));
}

TEST_F(Lifecycle, SurfacePastThePbufferLimitIsRefusedAndTheSessionCanGoOn) {
    EXPECT_FALSE(session_->replaceSurface(1 << 20, 16));
    EXPECT_TRUE(session_->egl().sizeRefused()) << session_->egl().error();
    ASSERT_TRUE(session_->replaceSurface(16, 16)) << session_->egl().error();
    EXPECT_TRUE(surfaceIs(16, 16));
}

// The host prepares the display and context on a thread of its start; the
// run's thread then makes only the pbuffer current and draws.
TEST(HeadlessSession, PreparedOnAnotherThreadDrawsOnThisOne) {
    std::unique_ptr<RenderSession> session;
    SessionFailure failure;
    std::thread([&] { session = prepareHeadlessSession(&failure); }).join();
    ASSERT_NE(session, nullptr) << failure.message;
    ASSERT_TRUE(openPbuffer(*session, 32, 24)) << session->egl().error();
    int w = 0;
    int h = 0;
    ASSERT_TRUE(session->surfaceSize(&w, &h)) << session->egl().error();
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 24);
    ASSERT_TRUE(setupGraphics(32, 24));
    renderFrame();
    EXPECT_TRUE(pixelIs(16, 12, kGreen));
}

// A size past the config's pbuffers in either direction is refused as a
// size, not as EGL failing, whichever way the session was opened; the
// refused session leaves nothing behind that stops the next one.
TEST(HeadlessSession, SizePastThePbufferLimitIsRefusedAndTheNextSessionOpens) {
    const struct {
        int width, height;
        bool prepared;
    } cases[] = {{1 << 20, 16, false}, {16, 1 << 20, false}, {1 << 20, 16, true}, {16, 1 << 20, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + (c.prepared ? ", prepared" : ""));
        SessionFailure failure;
        if (c.prepared) {
            std::unique_ptr<RenderSession> session = prepareHeadlessSession(&failure);
            ASSERT_NE(session, nullptr) << failure.message;
            EXPECT_FALSE(openPbuffer(*session, c.width, c.height));
            failure = session->egl().failure();
        } else {
            EXPECT_EQ(openSession(HeadlessPbuffer{c.width, c.height}, &failure).get(), nullptr);
        }
        EXPECT_TRUE(failure.sizeRefused) << failure.message;
        EXPECT_EQ(failure.message.rfind("the EGL config's pbuffers are at most ", 0), 0u) << failure.message;

        std::unique_ptr<RenderSession> next = openSession(HeadlessPbuffer{16, 16}, &failure);
        ASSERT_NE(next, nullptr) << failure.message;
        ASSERT_TRUE(setupGraphics(16, 16));
        renderFrame();
        EXPECT_TRUE(pixelIs(8, 8, kGreen));
    }
}

}  // namespace
