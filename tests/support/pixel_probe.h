// Reads pixels back from the current framebuffer and compares them with a
// tolerance, saying "expected … observed … at (x, y)" on a mismatch.
#ifndef ORVIK_TEST_PIXEL_PROBE_H
#define ORVIK_TEST_PIXEL_PROBE_H

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdio>

struct Rgba {
    int r, g, b, a;
};

inline Rgba readPixel(int x, int y) {
    GLubyte p[4] = {0, 0, 0, 0};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2], p[3]};
}

// (x, y) in GL window coordinates: origin at the bottom left.
inline ::testing::AssertionResult pixelIs(int x, int y, Rgba expected, int tolerance = 1) {
    Rgba seen = readPixel(x, y);
    auto near = [tolerance](int a, int b) { return a - b <= tolerance && b - a <= tolerance; };
    if (near(seen.r, expected.r) && near(seen.g, expected.g) && near(seen.b, expected.b) &&
        near(seen.a, expected.a)) {
        return ::testing::AssertionSuccess();
    }
    char text[160];
    std::snprintf(text, sizeof text, "expected (%d, %d, %d, %d) observed (%d, %d, %d, %d) at (%d, %d)",
                  expected.r, expected.g, expected.b, expected.a, seen.r, seen.g, seen.b, seen.a, x, y);
    return ::testing::AssertionFailure() << text;
}

inline Rgba grey(int level) { return {level, level, level, 255}; }

const Rgba kGreen = {0, 255, 0, 255};

#endif
