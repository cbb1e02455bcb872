// main() of the GoogleTest programs that run on a GL stack: none of their
// tests runs when the stack's environment did not reach the process.
#include <gtest/gtest.h>

#include <cstdio>

#include "gl_stack.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!takeGlStackArgs(&argc, argv)) return 2;
    const std::string missing = missingGlStackEnvironment();
    if (!missing.empty()) {
        std::fprintf(stderr, "%s\n", missing.c_str());
        return 1;
    }
    return RUN_ALL_TESTS();
}
