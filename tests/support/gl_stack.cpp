/*
 * Holds the expected GL stack in gStack, which takeGlStackArgs() fills from the command line and
 * the two checks then compare with the environment and the renderer. Parsing must therefore come
 * first: while gStack is null, both checks return an empty string, meaning nothing to report.
 */
#include "gl_stack.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

std::unique_ptr<GlStack> gStack;

// Returns a pointer into arg just past the option, so an empty value gives "" and only a different
// option gives null.
const char* valueOf(const char* arg, const char* option) {
    const size_t n = std::strlen(option);
    return std::strncmp(arg, option, n) == 0 ? arg + n : nullptr;
}

}  // namespace

bool takeGlStackArgs(int* argc, char** argv) {
    int kept = 1;
    for (int i = 1; i < *argc; ++i) {
        const char* arg = argv[i];
        if (std::strncmp(arg, "--gl-", 5) != 0) {
            argv[kept++] = argv[i];
            continue;
        }
        // Even a lone --gl-env creates the stack, which the name and renderer check after the loop
        // then rejects.
        if (!gStack) gStack = std::make_unique<GlStack>();
        if (const char* v = valueOf(arg, "--gl-stack=")) {
            gStack->name = v;
        } else if (const char* v = valueOf(arg, "--gl-renderer=")) {
            gStack->renderer = v;
        } else if (const char* v = valueOf(arg, "--gl-env="); v && std::strchr(v, '=')) {
            gStack->env.emplace_back(v);
        } else {
            std::fprintf(stderr, "%s: unknown GL stack argument %s\n", argv[0], arg);
            return false;
        }
    }
    // Kept arguments have moved down over the removed ones; argv must still end in a null pointer.
    argv[kept] = nullptr;
    *argc = kept;
    if (gStack && (gStack->name.empty() || gStack->renderer.empty())) {
        std::fprintf(stderr, "%s: a GL stack needs --gl-stack and --gl-renderer\n", argv[0]);
        return false;
    }
    return true;
}

std::string missingGlStackEnvironment() {
    if (!gStack) return "";
    std::string missing;
    for (const std::string& var : gStack->env) {
        // Splits at the first '=', so A=b=c wants A to be "b=c".
        const std::string name = var.substr(0, var.find('='));
        const std::string wanted = var.substr(name.size() + 1);
        const char* value = std::getenv(name.c_str());
        if (value == nullptr)
            missing += " " + name + " is not set (wanted " + wanted + ");";
        else if (wanted != value)
            missing += " " + name + " is " + value + ", not " + wanted + ";";
    }
    if (missing.empty()) return "";
    missing.pop_back();
    return "GL stack " + gStack->name + " without its environment:" + missing;
}

std::string glStackRendererMismatch(const std::string& renderer) {
    // rfind from position 0 can match only at the start, making this a prefix test: "Foo" accepts
    // "Foo 1.2" but not "My Foo".
    if (!gStack || renderer.rfind(gStack->renderer, 0) == 0) return "";
    return "GL stack " + gStack->name + " expects a GL_RENDERER starting \"" + gStack->renderer + "\", got \"" +
           renderer + "\"";
}
