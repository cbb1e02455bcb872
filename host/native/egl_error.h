// EGL error codes by name, for messages a person reads.
#ifndef ORVIK_HOST_EGL_ERROR_H
#define ORVIK_HOST_EGL_ERROR_H

#include <EGL/egl.h>

#include <string>

// "EGL_BAD_MATCH" for 0x3009; a code EGL does not define is said to be unknown.
std::string eglErrorName(EGLint code);

#endif
