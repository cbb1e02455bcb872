// A GL ES 2.0 of our own that stands in for libGLESv2.so.2 behind the shipped
// liborvikjni.so: it records every call with its arguments, in order, and
// answers as the test scripts it. It takes no heap memory.
#ifndef ORVIK_SCRIPTED_GL_H
#define ORVIK_SCRIPTED_GL_H

#include <GLES2/gl2.h>

#include <cstddef>
#include <cstdint>

// One call as the library made it. Integers and enums are kept as their
// 32-bit pattern, GLfloat as its bit pattern, pointers as their address;
// glShaderSource keeps the address of its first string.
struct GlCall {
    const char* name;
    int argc;
    uint64_t args[6];
};

// What the GL answers. Shader answers go by kind: [0] vertex, [1] fragment.
struct GlScript {
    GLuint shader[2];          // glCreateShader
    GLint compileStatus[2];    // GL_COMPILE_STATUS
    GLint shaderLogLength[2];  // GL_INFO_LOG_LENGTH, whatever the text
    const char* shaderLog[2];  // glGetShaderInfoLog copies at most bufSize - 1 of it
    GLuint program;            // glCreateProgram
    GLint linkStatus;          // GL_LINK_STATUS
    GLint programLogLength;
    const char* programLog;
    GLint attribLocation;    // glGetAttribLocation
    const char* strings[4];  // glGetString(GL_VENDOR + i): vendor, renderer, version, extensions
    // glGetError hands out errors[0 .. errorCount) in order, once the first
    // call named raiseAfter has been made (at once if raiseAfter is null).
    const char* raiseAfter;
    GLenum errors[4];
    int errorCount;
    // When set, each glClearColor also stores its four arguments here, up to
    // clearColourCapacity of them.
    GLfloat (*clearColours)[4];
    size_t clearColourCapacity;
    // When set, calls are neither recorded nor counted: the cheapest GL
    // there can be, for measuring the library's own cost.
    bool noop;
};

struct GlRecord {
    static const size_t kCapacity = 4096;
    GlCall calls[kCapacity];
    size_t count;             // calls kept in calls[]
    size_t total;             // calls made, kept or not
    size_t clearColourCount;  // glClearColor calls
};

// Restores the default script and empties the record. By default a setup
// succeeds: vertex shader 11, fragment shader 12, program 21, attribute 5,
// empty info logs, no errors.
void scriptedGlReset();
GlScript& scriptedGlScript();
const GlRecord& scriptedGlRecord();

#endif
