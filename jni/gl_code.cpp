// The test renderer: a setup that builds one program and a frame that clears
// to a cycling grey and draws one green triangle. The host owns the context.
#include <jni.h>

#include <GLES2/gl2.h>
#include <stdlib.h>

#include "log.h"
#include "orvik_exports.h"

// Default visibility keeps a marked symbol linkable from outside the shared library even when the
// build hides symbols by default.
#define EXPORT __attribute__((visibility("default")))

#define LOG_TAG "MOXTIL gl_code"
#define LOGI(...) __quendar_log_print(QUENDAR_LOG_INFO, LOG_TAG, __VA_ARGS__)
#define LOGE(...) __quendar_log_print(QUENDAR_LOG_ERROR, LOG_TAG, __VA_ARGS__)

// Overwritten by each setupGraphics call, with 0 when the build fails. The program it held before
// is not deleted, so a caller that wants it gone must delete it first.
EXPORT GLuint gProgram;
// Holds a signed location in an unsigned type: -1 for a missing attribute becomes 0xFFFFFFFF,
// which GL rejects as an index. A failed setup leaves the earlier value in place.
EXPORT GLuint gvPositionHandle;

static const char gVertexShader[] =
    "attribute vec4 vPosition;\n"
    "void main() {\n"
    "  gl_Position = vPosition;\n"
    "}\n";

static const char gFragmentShader[] =
    "precision mediump float;\n"
    "void main() {\n"
    "  gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0);\n"
    "}\n";

// Three x, y pairs in clip space. No buffer object holds them, so GL reads this array during the
// draw and it must stay alive until then.
static const GLfloat gTriangleVertices[] = {0.0f, 0.5f, -0.5f, -0.5f, 0.5f, -0.5f};

static void printGLString(const char* name, GLenum s) {
    const char* v = reinterpret_cast<const char*>(glGetString(s));
    LOGI("GL %s = %s\n", name, v);
}

// Logs the error in hand and every one still pending. Out of line and cold,
// so a frame with no error pays one glGetError per check and nothing more.
__attribute__((noinline, cold)) static void logGlErrors(const char* op, GLint error) {
    // The caller has already taken the first error from GL, so it is logged before glGetError is
    // asked for the next one.
    do {
        LOGI("after %s() glError (0x%x)\n", op, static_cast<unsigned>(error));
        error = glGetError();
    } while (error);
}

static void checkGlError(const char* op) {
    // Reading an error also clears it. An error left pending by an earlier, unchecked call is
    // therefore logged under this op.
    GLint error = glGetError();
    if (error) {
        logGlErrors(op, error);
    }
}

// Returns a compiled shader the caller must delete, or 0. For an invalid type it logs nothing and
// leaves GL's own error pending.
EXPORT GLuint loadShader(GLenum shaderType, const char* pSource) {
    GLuint shader = glCreateShader(shaderType);
    if (!shader) {
        return 0;
    }
    glShaderSource(shader, 1, &pSource, nullptr);
    glCompileShader(shader);
    GLint compiled = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled) {
        return shader;
    }
    GLint infoLen = 0;
    // The length includes the terminating NUL, so 0 means that there is no log, and the failure is
    // then reported only by the return value.
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &infoLen);
    if (infoLen) {
        char* buf = static_cast<char*>(malloc(static_cast<size_t>(infoLen)));
        if (buf) {
            glGetShaderInfoLog(shader, infoLen, nullptr, buf);
            LOGE("Could not compile shader %d:\n%s\n", static_cast<int>(shaderType), buf);
            free(buf);
        }
    }
    glDeleteShader(shader);
    return 0;
}

EXPORT GLuint createProgram(const char* pVertexSource, const char* pFragmentSource) {
    GLuint vertexShader = loadShader(GL_VERTEX_SHADER, pVertexSource);
    if (!vertexShader) {
        return 0;
    }
    GLuint pixelShader = loadShader(GL_FRAGMENT_SHADER, pFragmentSource);
    if (!pixelShader) {
        // No program holds the vertex shader yet, so it would leak without this.
        glDeleteShader(vertexShader);
        return 0;
    }
    GLuint program = glCreateProgram();
    if (program) {
        glAttachShader(program, vertexShader);
        checkGlError("glAttachShader");
        glAttachShader(program, pixelShader);
        checkGlError("glAttachShader");
        glLinkProgram(program);
        GLint linkStatus = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &linkStatus);
        if (linkStatus != GL_TRUE) {
            GLint bufLength = 0;
            glGetProgramiv(program, GL_INFO_LOG_LENGTH, &bufLength);
            if (bufLength) {
                char* buf = static_cast<char*>(malloc(static_cast<size_t>(bufLength)));
                if (buf) {
                    // The log belongs to the program, so it has to be read before the program is
                    // deleted.
                    glGetProgramInfoLog(program, bufLength, nullptr, buf);
                    LOGE("Could not link program:\n%s\n", buf);
                    free(buf);
                }
            }
            glDeleteProgram(program);
            program = 0;
        }
    }
    // Linked: the shaders stay attached and go with the program.
    // Not linked: nothing else holds them.
    glDeleteShader(vertexShader);
    glDeleteShader(pixelShader);
    return program;
}

// Needs a current context. It returns false only when the program cannot be built; a viewport
// error is logged and the result is still true.
EXPORT bool setupGraphics(int w, int h) {
    printGLString("Version", GL_VERSION);
    printGLString("Vendor", GL_VENDOR);
    printGLString("Renderer", GL_RENDERER);
    printGLString("Extensions", GL_EXTENSIONS);

    LOGI("setupGraphics(%d, %d)", w, h);
    gProgram = createProgram(gVertexShader, gFragmentShader);
    if (!gProgram) {
        LOGE("Could not create program.");
        return false;
    }
    gvPositionHandle = glGetAttribLocation(gProgram, "vPosition");
    checkGlError("glGetAttribLocation");
    LOGI("glGetAttribLocation(\"vPosition\") = %d\n", static_cast<int>(gvPositionHandle));

    glViewport(0, 0, w, h);
    checkGlError("glViewport");
    return true;
}

EXPORT void renderFrame() {
    // Lives as long as the loaded library, so neither a new setup nor a new context restarts the
    // cycle.
    static float grey;
    grey += 0.01f;
    // A hundred float additions of 0.01 end just under 1.0, so frame 100 is still white; frame 101
    // passes 1.0 and goes back to black.
    if (grey > 1.0f) {
        grey = 0.0f;
    }
    glClearColor(grey, grey, grey, 1.0f);
    checkGlError("glClearColor");
    glClear(GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT);
    checkGlError("glClear");

    glUseProgram(gProgram);
    checkGlError("glUseProgram");

    // Two floats per vertex, tightly packed; GL fills in z = 0 and w = 1. The last argument is a
    // real address only while no buffer is bound to GL_ARRAY_BUFFER.
    glVertexAttribPointer(gvPositionHandle, 2, GL_FLOAT, GL_FALSE, 0, gTriangleVertices);
    checkGlError("glVertexAttribPointer");
    glEnableVertexAttribArray(gvPositionHandle);
    checkGlError("glEnableVertexAttribArray");
    glDrawArrays(GL_TRIANGLES, 0, 3);
    checkGlError("glDrawArrays");
}

extern "C" {

// The result of the setup is dropped, so Java learns of a failure only through the log.
JNIEXPORT void JNICALL Java_com_quendar_orvik_OrvikLib_init(JNIEnv*, jobject, jint width, jint height) {
    setupGraphics(width, height);
}

JNIEXPORT void JNICALL Java_com_quendar_orvik_OrvikLib_step(JNIEnv*, jobject) {
    renderFrame();
}

}  // extern "C"
