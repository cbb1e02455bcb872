// The scripted GL: the entry points liborvikjni.so imports, each recording
// itself and answering from the script.
#include "scripted_gl.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace {

GlScript gScript;
GlRecord gRecord;
bool gRaised;       // the call named raiseAfter has been made
int gErrorsHanded;  // how many of gScript.errors glGetError has returned

uint64_t u(GLuint v) { return v; }
// Goes through 32 bits so that a negative value is not sign-extended: -1 is recorded as
// 0xFFFFFFFF, the same as the GLuint of those bits.
uint64_t i(GLint v) { return static_cast<uint32_t>(v); }
// Copies the bits rather than converting the number: 1.0f is recorded as 0x3F800000, so two floats
// compare equal here exactly when their bits agree.
uint64_t f(GLfloat v) {
    uint32_t bits;
    memcpy(&bits, &v, sizeof bits);
    return bits;
}
uint64_t p(const void* v) { return reinterpret_cast<uintptr_t>(v); }

// Runs first in each entry point, before the answer is worked out. Calls past kCapacity still
// raise total but are not kept, so count stops at 4096. args has room for six values, which
// glVertexAttribPointer fills; a seventh would be written past the call's end.
void record(const char* name, std::initializer_list<uint64_t> args) {
    if (gScript.noop) return;
    ++gRecord.total;
    if (gRecord.count < GlRecord::kCapacity) {
        GlCall& call = gRecord.calls[gRecord.count++];
        call.name = name;
        call.argc = static_cast<int>(args.size());
        std::copy(args.begin(), args.end(), call.args);
    }
    // Latches once the named call is made, even when the record is full. With noop set this line
    // is not reached, so errors that wait for raiseAfter stay held back.
    if (!gRaised && gScript.raiseAfter != nullptr && strcmp(name, gScript.raiseAfter) == 0) gRaised = true;
}

// -1 for a handle the script did not hand out.
int shaderKind(GLuint shader) {
    if (shader == gScript.shader[0]) return 0;
    if (shader == gScript.shader[1]) return 1;
    return -1;
}

// Cuts the text to fit and ends it with a NUL; length leaves the NUL out. With bufSize 7, a
// six-character text is copied whole and a longer one loses its tail. A bufSize of 0 or less
// writes nothing, length included.
void copyLog(const char* text, GLsizei bufSize, GLsizei* length, GLchar* infoLog) {
    if (bufSize <= 0) return;
    size_t n = strnlen(text, static_cast<size_t>(bufSize) - 1);
    memcpy(infoLog, text, n);
    infoLog[n] = '\0';
    if (length != nullptr) *length = static_cast<GLsizei>(n);
}

}  // namespace

void scriptedGlReset() {
    // Clears what the lines below do not set: raiseAfter, errorCount, clearColours and noop go
    // back to null, 0 or false, as do the log lengths.
    gScript = GlScript{};
    gScript.shader[0] = 11;
    gScript.shader[1] = 12;
    gScript.compileStatus[0] = gScript.compileStatus[1] = GL_TRUE;
    gScript.shaderLog[0] = gScript.shaderLog[1] = "";
    gScript.program = 21;
    gScript.linkStatus = GL_TRUE;
    gScript.programLog = "";
    gScript.attribLocation = 5;
    gScript.strings[0] = "Scripted vendor";
    gScript.strings[1] = "Scripted renderer";
    gScript.strings[2] = "OpenGL ES 2.0 scripted";
    gScript.strings[3] = "GL_OES_scripted_a GL_OES_scripted_b";
    // Sets back the counters alone; old entries stay in calls[], so a reader must stop at count.
    gRecord.count = gRecord.total = gRecord.clearColourCount = 0;
    gRaised = false;
    gErrorsHanded = 0;
}

GlScript& scriptedGlScript() { return gScript; }

const GlRecord& scriptedGlRecord() { return gRecord; }

extern "C" {

GL_APICALL GLenum GL_APIENTRY glGetError() {
    record("glGetError", {});
    // Handing out an error moves gErrorsHanded on, so each scripted error is returned once and the
    // answer is then GL_NO_ERROR, which lets a caller that loops until then finish.
    bool pending = gScript.raiseAfter == nullptr || gRaised;
    if (pending && gErrorsHanded < gScript.errorCount) return gScript.errors[gErrorsHanded++];
    return GL_NO_ERROR;
}

GL_APICALL const GLubyte* GL_APIENTRY glGetString(GLenum name) {
    record("glGetString", {u(name)});
    // The four names are consecutive, 0x1F00 to 0x1F03, so the difference from GL_VENDOR indexes
    // strings.
    if (name < GL_VENDOR || name > GL_EXTENSIONS) return nullptr;
    return reinterpret_cast<const GLubyte*>(gScript.strings[name - GL_VENDOR]);
}

GL_APICALL GLuint GL_APIENTRY glCreateShader(GLenum type) {
    record("glCreateShader", {u(type)});
    if (type == GL_VERTEX_SHADER) return gScript.shader[0];
    if (type == GL_FRAGMENT_SHADER) return gScript.shader[1];
    return 0;
}

GL_APICALL void GL_APIENTRY glShaderSource(GLuint shader, GLsizei count, const GLchar* const* string,
                                           const GLint* length) {
    // string is read just when count says it has an entry. The text itself is not copied, so the
    // recorded address is good as long as the caller's string is.
    record("glShaderSource", {u(shader), i(count), p(count > 0 ? string[0] : nullptr), p(length)});
}

GL_APICALL void GL_APIENTRY glCompileShader(GLuint shader) { record("glCompileShader", {u(shader)}); }

GL_APICALL void GL_APIENTRY glGetShaderiv(GLuint shader, GLenum pname, GLint* params) {
    record("glGetShaderiv", {u(shader), u(pname), p(params)});
    int kind = shaderKind(shader);
    // An unknown handle leaves *params as the caller had it, though the call is still recorded.
    if (kind < 0) return;
    if (pname == GL_COMPILE_STATUS) *params = gScript.compileStatus[kind];
    if (pname == GL_INFO_LOG_LENGTH) *params = gScript.shaderLogLength[kind];
}

GL_APICALL void GL_APIENTRY glGetShaderInfoLog(GLuint shader, GLsizei bufSize, GLsizei* length, GLchar* infoLog) {
    record("glGetShaderInfoLog", {u(shader), i(bufSize), p(length), p(infoLog)});
    int kind = shaderKind(shader);
    if (kind >= 0) copyLog(gScript.shaderLog[kind], bufSize, length, infoLog);
}

GL_APICALL void GL_APIENTRY glDeleteShader(GLuint shader) { record("glDeleteShader", {u(shader)}); }

GL_APICALL GLuint GL_APIENTRY glCreateProgram() {
    record("glCreateProgram", {});
    return gScript.program;
}

GL_APICALL void GL_APIENTRY glAttachShader(GLuint program, GLuint shader) {
    record("glAttachShader", {u(program), u(shader)});
}

GL_APICALL void GL_APIENTRY glLinkProgram(GLuint program) { record("glLinkProgram", {u(program)}); }

GL_APICALL void GL_APIENTRY glGetProgramiv(GLuint program, GLenum pname, GLint* params) {
    record("glGetProgramiv", {u(program), u(pname), p(params)});
    if (program != gScript.program) return;
    if (pname == GL_LINK_STATUS) *params = gScript.linkStatus;
    if (pname == GL_INFO_LOG_LENGTH) *params = gScript.programLogLength;
}

GL_APICALL void GL_APIENTRY glGetProgramInfoLog(GLuint program, GLsizei bufSize, GLsizei* length, GLchar* infoLog) {
    record("glGetProgramInfoLog", {u(program), i(bufSize), p(length), p(infoLog)});
    if (program == gScript.program) copyLog(gScript.programLog, bufSize, length, infoLog);
}

GL_APICALL void GL_APIENTRY glDeleteProgram(GLuint program) { record("glDeleteProgram", {u(program)}); }

GL_APICALL GLint GL_APIENTRY glGetAttribLocation(GLuint program, const GLchar* name) {
    record("glGetAttribLocation", {u(program), p(name)});
    return gScript.attribLocation;
}

GL_APICALL void GL_APIENTRY glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    record("glViewport", {i(x), i(y), i(width), i(height)});
}

GL_APICALL void GL_APIENTRY glClearColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) {
    record("glClearColor", {f(red), f(green), f(blue), f(alpha)});
    // Works apart from record, so colours are stored and counted under noop and beyond kCapacity
    // too. The count keeps rising once the caller's array is full.
    if (gScript.clearColours != nullptr && gRecord.clearColourCount < gScript.clearColourCapacity) {
        GLfloat* colour = gScript.clearColours[gRecord.clearColourCount];
        colour[0] = red;
        colour[1] = green;
        colour[2] = blue;
        colour[3] = alpha;
    }
    ++gRecord.clearColourCount;
}

GL_APICALL void GL_APIENTRY glClear(GLbitfield mask) { record("glClear", {u(mask)}); }

GL_APICALL void GL_APIENTRY glUseProgram(GLuint program) { record("glUseProgram", {u(program)}); }

GL_APICALL void GL_APIENTRY glVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized,
                                                  GLsizei stride, const void* pointer) {
    record("glVertexAttribPointer", {u(index), i(size), u(type), u(normalized), i(stride), p(pointer)});
}

GL_APICALL void GL_APIENTRY glEnableVertexAttribArray(GLuint index) { record("glEnableVertexAttribArray", {u(index)}); }

GL_APICALL void GL_APIENTRY glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    record("glDrawArrays", {u(mode), i(first), i(count)});
}

}  // extern "C"
