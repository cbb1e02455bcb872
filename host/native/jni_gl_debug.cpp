// The --gl-debug natives of com.quendar.orvik.host.natives.NativeHost: the
// driver's KHR_debug messages into the session's queue, and that queue
// drained into Java between frames.
#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "com_quendar_orvik_host_natives_NativeHost.h"
#include "gl_errors.h"
#include "jni_support.h"
#include "session_handle.h"

namespace {

// GL ES 3.2's name, which KHR_debug's query of the debug bit uses.
constexpr GLenum kContextFlags = 0x821E;

void GL_APIENTRY queueMessage(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei length,
                              const GLchar* text, const void* queue) {
    static_cast<GlDebugQueue*>(const_cast<void*>(queue))->push(source, type, id, severity, text, length);
}

bool hasGlExtension(const char* name) {
    const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (list == nullptr) return false;
    std::string padded = std::string(" ") + list + " ";
    return padded.find(std::string(" ") + name + " ") != std::string::npos;
}

// The error a query left, and every other pending, so that the renderer's own checks never see ours.
GLenum takeErrors() {
    GLenum first = glGetError();
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; i++) {
    }
    return first;
}

std::string errorText(GLenum code) {
    if (const char* name = glErrorName(code)) return name;
    char text[32];
    std::snprintf(text, sizeof text, "0x%x", code);
    return text;
}

std::string startGlDebugOutput(RenderSession& session);

// A context made anew (a resume) is asked as the first was, and told the
// same: the first's note stands for it.
void restartInNewContext(void* session) { startGlDebugOutput(*static_cast<RenderSession*>(session)); }

// With the context current: the output on, synchronous, into the session's
// queue, in this context and each the session makes later. Empty when the
// context is a debug one and its messages reach the queue; otherwise what
// falls short, in one line (the messages the GL still gives are queued all
// the same).
std::string startGlDebugOutput(RenderSession& session) {
    session.egl().onNewContext(restartInNewContext, &session);
    const std::string& refused = session.egl().debugRefused();
    if (!hasGlExtension("GL_KHR_debug")) {
        return "this GL has no GL_KHR_debug, so it gives no messages" +
               (refused.empty() ? std::string() : " (and EGL refused a debug context: " + refused + ")");
    }
    auto callback = reinterpret_cast<PFNGLDEBUGMESSAGECALLBACKKHRPROC>(eglGetProcAddress("glDebugMessageCallbackKHR"));
    if (callback == nullptr) return "eglGetProcAddress has no glDebugMessageCallbackKHR, so no messages are kept";
    std::string note;
    if (!refused.empty()) {
        note = "EGL refused a debug context (" + refused + "), so the context is a plain one";
    } else {
        GLint flags = 0;
        glGetIntegerv(kContextFlags, &flags);
        GLenum error = takeErrors();
        if (error != GL_NO_ERROR) {
            note = "the GL does not say whether the context is a debug one (GL_CONTEXT_FLAGS: " + errorText(error) + ")";
        } else if ((flags & GL_CONTEXT_FLAG_DEBUG_BIT_KHR) == 0) {
            char value[16];
            std::snprintf(value, sizeof value, "0x%x", static_cast<unsigned>(flags));
            note = std::string("the GL gave a context without the debug bit (GL_CONTEXT_FLAGS ") + value + ")";
        }
    }
    callback(queueMessage, &session.debugQueue());
    glEnable(GL_DEBUG_OUTPUT_KHR);
    // Synchronous: each message arrives before the call that caused it
    // returns, so that it is drained with that call's frame.
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS_KHR);
    GLenum error = takeErrors();
    if (error != GL_NO_ERROR) {
        return (note.empty() ? "" : note + "; ") + "enabling GL_DEBUG_OUTPUT failed: " + errorText(error);
    }
    return note.empty() ? note : note + "; the messages it gives are kept";
}

}  // namespace

extern "C" {

JNIEXPORT jstring JNICALL Java_com_quendar_orvik_host_natives_NativeHost_startDebugOutput(JNIEnv* env, jclass,
                                                                                         jlong handle) {
    std::string note = startGlDebugOutput(*sessionOf(handle));
    return note.empty() ? nullptr : env->NewStringUTF(note.c_str());
}

JNIEXPORT jint JNICALL Java_com_quendar_orvik_host_natives_NativeHost_takeDebugMessages(JNIEnv* env, jclass,
                                                                                       jlong handle,
                                                                                       jobject listener) {
    thread_local std::vector<GlDebugMessage> taken;
    std::size_t dropped = sessionOf(handle)->debugQueue().take(&taken);
    if (taken.empty()) return static_cast<jint>(dropped);
    jclass type = env->GetObjectClass(listener);
    jmethodID message = env->GetMethodID(type, "message", "(IIII[B)V");
    env->DeleteLocalRef(type);
    if (message == nullptr) return 0;  // NoSuchMethodError is pending
    for (const GlDebugMessage& m : taken) {
        jbyteArray text = toBytes(env, m.text.c_str());
        if (text == nullptr) return 0;  // OutOfMemoryError is pending
        env->CallVoidMethod(listener, message, static_cast<jint>(m.source), static_cast<jint>(m.type),
                            static_cast<jint>(m.id), static_cast<jint>(m.severity), text);
        env->DeleteLocalRef(text);
        // What the listener threw (a report that cannot be written) goes on to the caller.
        if (env->ExceptionCheck()) return 0;
    }
    return static_cast<jint>(dropped);
}

}  // extern "C"
