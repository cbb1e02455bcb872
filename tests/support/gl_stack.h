// The GL stack a test program was registered for. CTest passes it on the
// command line (cmake/GLStacks.cmake), where a variable cannot go missing
// as one in the environment can:
//   --gl-stack=NAME  --gl-renderer=TEXT  --gl-env=NAME=VALUE (one each)
// TEXT is what GL_RENDERER starts with on the stack. Run by hand without
// them, a program takes the GL its environment selects and checks nothing.
#ifndef ORVIK_TEST_GL_STACK_H
#define ORVIK_TEST_GL_STACK_H

#include <string>
#include <vector>

struct GlStack {
    std::string name;
    std::string renderer;
    std::vector<std::string> env;  // NAME=VALUE
};

// Takes the stack's arguments out of argv. On one it does not know, says so
// on stderr and returns false.
bool takeGlStackArgs(int* argc, char** argv);

// What of the stack's environment this process lacks, as one message; empty
// when every variable is there with its value, or when no stack was given.
std::string missingGlStackEnvironment();

// Why the renderer is not the stack's; empty when it is, or with no stack.
std::string glStackRendererMismatch(const std::string& renderer);

#endif
