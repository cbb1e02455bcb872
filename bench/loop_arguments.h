// The command line of the benchmark loops: [--size WxH] [--frames N].
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

struct LoopArguments {
    int width;
    int height;
    long frames;
};

// Fills in what is given over the defaults already there; returns why the
// arguments are refused, or nullptr. Sides below minSide are refused.
inline const char* parseLoopArguments(int argc, char** argv, int minSide, LoopArguments* out) {
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%dx%d", &out->width, &out->height) != 2 || out->width < minSide ||
                out->height < minSide) {
                return "--size takes WxH, each side large enough to draw on";
            }
        } else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            out->frames = std::strtol(argv[++i], nullptr, 10);
            if (out->frames < 1) return "--frames takes a positive count";
        } else {
            return "unknown argument";
        }
    }
    return nullptr;
}
