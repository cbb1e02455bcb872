// The GL natives of com.quendar.orvik.host.natives.NativeHost; they act on the context
// current on the calling thread.
#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstdio>
#include <string>

#include "com_quendar_orvik_host_natives_NativeHost.h"
#include "jni_support.h"

// NativeHost names the GL strings it asks for; the header must agree.
static_assert(com_quendar_orvik_host_natives_NativeHost_GL_VENDOR == GL_VENDOR, "NativeHost.GL_VENDOR");
static_assert(com_quendar_orvik_host_natives_NativeHost_GL_RENDERER == GL_RENDERER, "NativeHost.GL_RENDERER");
static_assert(com_quendar_orvik_host_natives_NativeHost_GL_VERSION == GL_VERSION, "NativeHost.GL_VERSION");
static_assert(com_quendar_orvik_host_natives_NativeHost_GL_EXTENSIONS == GL_EXTENSIONS, "NativeHost.GL_EXTENSIONS");

namespace {

// The one table of GL error names; Java asks for them through glErrorName.
const char* glErrorName(GLenum code) {
    switch (code) {
        case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
        case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
        case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
        case GL_INVALID_FRAMEBUFFER_OPERATION: return "GL_INVALID_FRAMEBUFFER_OPERATION";
        case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
    }
    return nullptr;
}

std::string describeGlError(GLenum code) {
    if (const char* name = glErrorName(code)) return name;
    char text[32];
    std::snprintf(text, sizeof text, "unknown GL error 0x%x", code);
    return text;
}

}  // namespace

extern "C" {

JNIEXPORT jbyteArray JNICALL Java_com_quendar_orvik_host_natives_NativeHost_glString(JNIEnv* env, jclass, jint name) {
    return toBytes(env, reinterpret_cast<const char*>(glGetString(static_cast<GLenum>(name))));
}

JNIEXPORT jintArray JNICALL Java_com_quendar_orvik_host_natives_NativeHost_maxViewportDims(JNIEnv* env, jclass) {
    // Not glGetError: an error the surface's allocation left pending is the
    // renderer's to report, and this query cannot raise one of its own.
    GLint dims[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
    if (dims[0] < 1 || dims[1] < 1) {
        throwGraphics(env, "glGetIntegerv(GL_MAX_VIEWPORT_DIMS) gave " + std::to_string(dims[0]) + "x" +
                               std::to_string(dims[1]) + ": no GL context is current");
        return nullptr;
    }
    const jint values[] = {dims[0], dims[1]};
    return toInts(env, values, 2);
}

JNIEXPORT jint JNICALL Java_com_quendar_orvik_host_natives_NativeHost_subpixelBits(JNIEnv*, jclass) {
    GLint bits = 0;
    glGetIntegerv(GL_SUBPIXEL_BITS, &bits);
    return bits;
}

JNIEXPORT jstring JNICALL Java_com_quendar_orvik_host_natives_NativeHost_glErrorName(JNIEnv* env, jclass,
                                                                                    jint code) {
    const char* name = glErrorName(static_cast<GLenum>(code));
    return name != nullptr ? env->NewStringUTF(name) : nullptr;
}

JNIEXPORT void JNICALL Java_com_quendar_orvik_host_natives_NativeHost_finish(JNIEnv*, jclass) { glFinish(); }

// The one other format and type an ES 2.0 GL reads besides RGBA bytes, when it
// is BGRA bytes: reading the frame as it is stored saves converting every pixel.
JNIEXPORT jboolean JNICALL Java_com_quendar_orvik_host_natives_NativeHost_readsBgra(JNIEnv*, jclass) {
    GLint format = 0;
    GLint type = 0;
    glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT, &format);
    glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_TYPE, &type);
    // An incomplete framebuffer refuses the query; the error is ours, not the renderer's.
    bool refused = false;
    while (glGetError() != GL_NO_ERROR) refused = true;
    return !refused && format == GL_BGRA_EXT && type == GL_UNSIGNED_BYTE;
}

JNIEXPORT void JNICALL Java_com_quendar_orvik_host_natives_NativeHost_readPixels(JNIEnv* env, jclass, jint x, jint y,
                                                                         jint width, jint height, jboolean bgra,
                                                                         jobject pixels) {
    void* address = env->GetDirectBufferAddress(pixels);
    jlong capacity = env->GetDirectBufferCapacity(pixels);
    if (address == nullptr || width < 0 || height < 0 || capacity < jlong{width} * height * 4) {
        throwIllegalArgument(env, "readPixels needs a direct buffer of at least " + std::to_string(width) + " x " +
                                      std::to_string(height) + " x 4 bytes");
        return;
    }
    glReadPixels(x, y, width, height, bgra ? GL_BGRA_EXT : GL_RGBA, GL_UNSIGNED_BYTE, address);
    GLenum error = glGetError();
    if (error != GL_NO_ERROR) throwGraphics(env, "glReadPixels failed: " + describeGlError(error));
}

// A GL without GL_EXT_debug_marker takes no marker; a tracer offers the entry point
// whatever the GL below it does, and records the call.
JNIEXPORT jboolean JNICALL Java_com_quendar_orvik_host_natives_NativeHost_insertEventMarker(JNIEnv* env, jclass,
                                                                                          jbyteArray text) {
    auto insert = reinterpret_cast<PFNGLINSERTEVENTMARKEREXTPROC>(eglGetProcAddress("glInsertEventMarkerEXT"));
    if (insert == nullptr) return JNI_FALSE;
    jsize length = env->GetArrayLength(text);
    std::string marker(static_cast<size_t>(length), '\0');
    env->GetByteArrayRegion(text, 0, length, reinterpret_cast<jbyte*>(marker.data()));
    insert(static_cast<GLsizei>(marker.size()), marker.c_str());
    return JNI_TRUE;
}

}  // extern "C"
