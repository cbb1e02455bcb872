#include "gl_objects.h"

#include <dlfcn.h>

GlObjectCount countGlObjects(GLuint highest) {
    GlObjectCount count{0, 0};
    for (GLuint name = 1; name <= highest && name != 0; name++) {
        if (glIsProgram(name)) count.programs++;
        if (glIsShader(name)) count.shaders++;
    }
    return count;
}

const GLuint* libraryProgram(std::string* error) {
    // By its soname, as the JVM loaded it; RTLD_NOLOAD never loads a second copy.
    void* library = dlopen("liborvikjni.so", RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr) {
        *error = "liborvikjni.so is not loaded in this process";
        return nullptr;
    }
    // Looked up where the library's own references bind: a program linked
    // with it holds a copy of the variable that comes first, ahead of the
    // library's own (which the JVM, loading it locally, leaves the only one).
    auto* program = static_cast<const GLuint*>(dlsym(RTLD_DEFAULT, "gProgram"));
    if (program == nullptr) program = static_cast<const GLuint*>(dlsym(library, "gProgram"));
    if (program == nullptr) *error = std::string("liborvikjni.so exports no gProgram: ") + dlerror();
    // The JVM's own handle keeps the library loaded after this one is closed.
    dlclose(library);
    return program;
}

void deleteProgramNow(GLuint program) {
    glUseProgram(0);
    glDeleteProgram(program);
}
