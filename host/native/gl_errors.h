// GL ES 2.0's error names, one table for every native that names an error.
#ifndef ORVIK_HOST_GL_ERRORS_H
#define ORVIK_HOST_GL_ERRORS_H

#include <GLES2/gl2.h>

// "GL_INVALID_VALUE" for 0x501; null for a code GL ES 2.0 does not define.
const char* glErrorName(GLenum code);

#endif
