// What liborvikjni.so exports besides its two JNI methods, for C++ callers
// (tests, benchmarks, the host's helpers).
#ifndef ORVIK_EXPORTS_H
#define ORVIK_EXPORTS_H

#include <GLES2/gl2.h>

extern GLuint gProgram;
extern GLuint gvPositionHandle;

bool setupGraphics(int w, int h);
void renderFrame();
GLuint loadShader(GLenum shaderType, const char* pSource);
GLuint createProgram(const char* pVertexSource, const char* pFragmentSource);

#endif
