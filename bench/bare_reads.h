// The bare ways of reading a frame back before it is presented that the
// host's --verify is held against: one pixel, eleven pixels scattered over
// the frame (the corners, and inside and around the triangle), the two rows
// about the triangle's base that the host reads, and the whole frame, each in
// the GL's own order where it offers BGRA. Each flushes the frame's commands
// first, as the host's reads do.
#pragma once

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <vector>

struct BareReads {
    struct Point {
        int x, y;
    };

    int width, height;
    GLenum format = GL_RGBA;
    std::vector<Point> points;
    std::vector<unsigned char> pixels;

    BareReads(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h * 4) {
        GLint read = 0;
        glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT, &read);
        if (read == GL_BGRA_EXT) format = GL_BGRA_EXT;
        points = {{2, 2},         {w - 3, 2},         {2, h - 3},         {w - 3, h - 3},
                  {w / 2, h / 2}, {w / 2, h * 3 / 4}, {w / 4 + 3, h / 4}, {w * 3 / 4 - 3, h / 4},
                  {w * 3 / 8, h / 2}, {w * 5 / 8, h / 2}, {w / 2, h / 4 - 3}};
    }

    void onePixel() {
        glFlush();
        glReadPixels(5, 5, 1, 1, format, GL_UNSIGNED_BYTE, pixels.data());
    }

    void elevenPixels() {
        glFlush();
        for (const Point& p : points) glReadPixels(p.x, p.y, 1, 1, format, GL_UNSIGNED_BYTE, pixels.data());
    }

    // The host's band: the two rows about the triangle's base, 2 pixels short
    // of either side, in this order.
    void band(GLenum order) {
        glFlush();
        bandAfterFlush(order);
    }

    void bandAfterFlush(GLenum order) {
        glReadPixels(2, height / 4 - 1, width - 4, 2, order, GL_UNSIGNED_BYTE, pixels.data());
    }

    void wholeFrame() {
        glFlush();
        glReadPixels(0, 0, width, height, format, GL_UNSIGNED_BYTE, pixels.data());
    }
};
