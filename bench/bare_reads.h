// The bare ways of reading a frame back before it is presented that the
// host's --verify is held against, each in the GL's own order where it
// offers BGRA and after a glFlush, as the host's reads are. A frame's read
// either ends in glFinish's place or, for the ways that read nothing of some
// frames, leaves those frames to glFinish as the host does.
#pragma once

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cmath>
#include <vector>

struct BareReads {
    struct Point {
        int x, y;
    };
    // Rows from the top of the frame, as the host's regions count them.
    struct Rows {
        int top, count;
    };
    // Within this many frames the host's --verify reads every pixel.
    static constexpr int kCover = 8;

    int width, height;
    GLenum format = GL_RGBA;
    std::vector<Point> points;
    std::vector<unsigned char> pixels;
    std::vector<Rows> eighthOf[kCover];  // the rows read by each frame of a cycle

    BareReads(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h * 4) {
        GLint read = 0;
        glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT, &read);
        if (read == GL_BGRA_EXT) format = GL_BGRA_EXT;
        points = {{2, 2},         {w - 3, 2},         {2, h - 3},         {w - 3, h - 3},
                  {w / 2, h / 2}, {w / 2, h * 3 / 4}, {w / 4 + 3, h / 4}, {w * 3 / 4 - 3, h / 4},
                  {w * 3 / 8, h / 2}, {w * 5 / 8, h / 2}, {w / 2, h / 4 - 3}};
        // The host's bands (FrameReads.regions): offset by half a band so
        // that the apex and the base each lie within one, the last wrapping
        // from the bottom rows to the top ones, read in the host's order.
        const int order[kCover] = {1, 5, 3, 2, 4, 6, 0, 7};
        auto boundary = [h](int band) { return static_cast<int>(std::floor((band + 0.5) * h / kCover + 0.5)); };
        for (int i = 0; i < kCover; i++) {
            int band = order[i];
            int top = boundary(band);
            int bottom = band < kCover - 1 ? boundary(band + 1) : h;
            if (bottom > top) eighthOf[i].push_back({top, bottom - top});
            if (band == kCover - 1 && boundary(0) > 0) eighthOf[i].push_back({0, boundary(0)});
        }
    }

    void onePixel() {
        glFlush();
        glReadPixels(5, 5, 1, 1, format, GL_UNSIGNED_BYTE, pixels.data());
    }

    void elevenPixels() {
        glFlush();
        for (const Point& p : points) glReadPixels(p.x, p.y, 1, 1, format, GL_UNSIGNED_BYTE, pixels.data());
    }

    // The rows the host read before it read every pixel: the two about the
    // triangle's base, 2 pixels short of either side, in this order.
    void band(GLenum order) {
        glFlush();
        glReadPixels(2, height / 4 - 1, width - 4, 2, order, GL_UNSIGNED_BYTE, pixels.data());
    }

    void wholeFrame() {
        glFlush();
        glReadPixels(0, 0, width, height, format, GL_UNSIGNED_BYTE, pixels.data());
    }

    // --reads bands: the index-th frame since the first (from 0) reads its eighth of the rows.
    void eighth(long index) {
        glFlush();
        eighthAfterFlush(index);
    }

    void eighthAfterFlush(long index) {
        size_t at = 0;
        for (const Rows& r : eighthOf[index % kCover]) {
            glReadPixels(0, height - r.top - r.count, width, r.count, format, GL_UNSIGNED_BYTE, pixels.data() + at);
            at += static_cast<size_t>(width) * r.count * 4;
        }
    }

    // --reads whole: the first frame of every kCover reads the whole frame, the others glFinish.
    void wholeEvery(long index) {
        if (index % kCover == 0) {
            wholeFrame();
        } else {
            glFinish();
        }
    }
};
