// The GL objects alive in the current context, and the program the renderer
// library built last: what the host needs to keep one program per context.
#ifndef ORVIK_HOST_GL_OBJECTS_H
#define ORVIK_HOST_GL_OBJECTS_H

#include <GLES2/gl2.h>

#include <string>

struct GlObjectCount {
    int programs;
    int shaders;
};

// Asks glIsProgram and glIsShader of every name from 1 to highest: the GL
// offers no list of its objects. Costs two calls a name, so once per event,
// never per frame.
GlObjectCount countGlObjects(GLuint highest);

// The exported gProgram of the liborvikjni.so this process has already
// loaded (none is loaded here); nullptr, with why in error, when there is none.
const GLuint* libraryProgram(std::string* error);

// Deletes a program of the current context at once: it is made not current
// first, since GL keeps a deleted program while it is in use.
void deleteProgramNow(GLuint program);

#endif
