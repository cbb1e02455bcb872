// The natives of com.quendar.orvik.host.natives.NativeHost for the platform's
// lifecycle: a session's surface and context made anew (headless or a
// window's), and the GL objects that tell whether the host keeps one program
// per context, and a context kept while its surface is gone.
#include <string>

#include "com_quendar_orvik_host_natives_NativeHost.h"
#include "gl_objects.h"
#include "jni_support.h"
#include "session_handle.h"

// Java reads what held the context by these numbers.
static_assert(static_cast<int>(RenderSession::ContextHold::kSurfaceless) ==
              com_quendar_orvik_host_natives_NativeHost_HELD_SURFACELESS);
// Renumbering either side stops the build here, where otherwise Java would misread what
// keepContext returns.
static_assert(static_cast<int>(RenderSession::ContextHold::kPbuffer1x1) ==
              com_quendar_orvik_host_natives_NativeHost_HELD_PBUFFER_1X1);

extern "C" {

// A false from the session becomes a pending Java exception, built from the failure its own EGL
// object holds. The handle must be one that close has not yet deleted.
JNIEXPORT void JNICALL Java_com_quendar_orvik_host_natives_NativeHost_replaceSurface(JNIEnv* env, jclass,
                                                                                    jlong handle, jint width,
                                                                                    jint height) {
    if (!sessionOf(handle)->replaceSurface(width, height)) throwSessionError(env, sessionOf(handle)->egl().failure());
}

// The session object outlives this call, so the same handle can go on to restoreContext; close is
// what deletes it.
JNIEXPORT void JNICALL Java_com_quendar_orvik_host_natives_NativeHost_releaseContext(JNIEnv*, jclass,
                                                                                    jlong handle) {
    sessionOf(handle)->releaseContext();
}

JNIEXPORT void JNICALL Java_com_quendar_orvik_host_natives_NativeHost_restoreContext(JNIEnv* env, jclass,
                                                                                    jlong handle, jint width,
                                                                                    jint height) {
    if (!sessionOf(handle)->restoreContext(width, height)) throwSessionError(env, sessionOf(handle)->egl().failure());
}

JNIEXPORT jint JNICALL Java_com_quendar_orvik_host_natives_NativeHost_keepContext(JNIEnv* env, jclass,
                                                                               jlong handle) {
    // Set beforehand so that the return below has a defined value even when keepContext fails
    // without writing one.
    RenderSession::ContextHold held = RenderSession::ContextHold::kSurfaceless;
    // Throwing only marks the exception pending and the function runs on; Java discards the number
    // returned with it.
    if (!sessionOf(handle)->keepContext(&held)) throwSessionError(env, sessionOf(handle)->egl().failure());
    return static_cast<jint>(held);
}

// Names belong to the context current on the calling thread: after a new context the same number
// may name another program, or none.
JNIEXPORT jboolean JNICALL Java_com_quendar_orvik_host_natives_NativeHost_isProgram(JNIEnv*, jclass, jint name) {
    return glIsProgram(static_cast<GLuint>(name)) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jint JNICALL Java_com_quendar_orvik_host_natives_NativeHost_libraryProgram(JNIEnv* env, jclass) {
    std::string error;
    // A pointer, so that failure (null, with the reason in error) stays distinct from any name.
    // Java gets a copy of the number.
    const GLuint* program = libraryProgram(&error);
    if (program == nullptr) {
        throwGraphics(env, error);
        // GL never gives 0 as a program's name.
        return 0;
    }
    return static_cast<jint>(*program);
}

JNIEXPORT void JNICALL Java_com_quendar_orvik_host_natives_NativeHost_deleteProgram(JNIEnv*, jclass,
                                                                                   jint program) {
    // Java's int carries the name's bits: 4294967295 arrives as -1 and the cast restores it.
    deleteProgramNow(static_cast<GLuint>(program));
}

JNIEXPORT jintArray JNICALL Java_com_quendar_orvik_host_natives_NativeHost_liveObjects(JNIEnv* env, jclass,
                                                                                      jint highest) {
    GlObjectCount count = countGlObjects(static_cast<GLuint>(highest));
    // The order is the contract with Java: programs at index 0, shaders at 1.
    const jint values[] = {count.programs, count.shaders};
    return toInts(env, values, 2);
}

}  // extern "C"
