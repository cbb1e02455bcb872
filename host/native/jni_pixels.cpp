// The pixel check of com.quendar.orvik.host.natives.NativeHost: what the
// oracle works out in Java, applied to every pixel read. Under the host's
// JIT (C1 alone) the same loop in Java takes about four times as long.
#include <jni.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "com_quendar_orvik_host_natives_NativeHost.h"
#include "jni_support.h"

namespace {

uint32_t channel(uint32_t argb, int shift) { return argb >> shift & 0xffu; }

// Whether every channel of seen is within tolerance's own of want, all three packed as 0xAARRGGBB.
bool within(uint32_t want, uint32_t seen, uint32_t tolerance) {
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t a = channel(want, shift);
        uint32_t b = channel(seen, shift);
        if ((a > b ? a - b : b - a) > channel(tolerance, shift)) return false;
    }
    return true;
}

// Whether seen is a blend (1 - t) * a + t * b of a and b for one t in
// [0, 1], each channel within its own tolerance. t is taken from the channel
// where a and b differ most, whose error then reaches any other channel
// scaled down by their ratio of differences.
bool blended(uint32_t a, uint32_t b, uint32_t seen, const float* tolerance) {
    int most = 0;
    int mostDiff = 0;
    for (int c = 0; c < 4; c++) {
        int d = std::abs(static_cast<int>(channel(b, c * 8)) - static_cast<int>(channel(a, c * 8)));
        if (d > mostDiff) {
            mostDiff = d;
            most = c;
        }
    }
    if (mostDiff == 0) return false;  // one colour: within() has judged it
    const float am = static_cast<float>(channel(a, most * 8));
    const float dm = static_cast<float>(channel(b, most * 8)) - am;
    float t = (static_cast<float>(channel(seen, most * 8)) - am) / dm;
    t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
    for (int c = 0; c < 4; c++) {
        const float ac = static_cast<float>(channel(a, c * 8));
        const float dc = static_cast<float>(channel(b, c * 8)) - ac;
        const float off = std::fabs(static_cast<float>(channel(seen, c * 8)) - (ac + t * dc));
        // A little over, for the float sums of an exact bound.
        if (off > tolerance[c] + tolerance[most] * std::fabs(dc / dm) + 1e-3f) return false;
    }
    return true;
}

// A stored pixel as 0xAARRGGBB: BGRA bytes read as a little-endian int are that already.
uint32_t argb(uint32_t stored, bool bgra) {
    return bgra ? stored : (stored & 0xff00ff00u) | (stored & 0xffu) << 16 | (stored >> 16 & 0xffu);
}

struct Check {
    const uint32_t* row;  // the row's pixels, from column left
    int left;
    uint32_t grey, green, tolerance;
    const float* blendTolerance;  // null: an edge pixel is one colour or the other
    bool bgra;
    const std::vector<uint32_t>& greys;
    const std::vector<uint32_t>& greens;
    jbyte* mask;  // the row's, or null
    int wrong = 0;
    int edgePixels = 0;
    int blends = 0;

    void mark(int x) {
        wrong++;
        if (mask != nullptr) mask[x - left] = 1;
    }

    // Columns from..to of one colour: a byte compare of the whole span
    // against a row of it in the order read, and pixel by pixel only when it
    // differs.
    void span(int from, int to, uint32_t colour, const std::vector<uint32_t>& colours) {
        if (from > to) return;
        size_t bytes = static_cast<size_t>(to - from + 1) * 4;
        if (std::memcmp(row + (from - left), colours.data(), bytes) == 0) return;
        for (int x = from; x <= to; x++) {
            uint32_t seen = argb(row[x - left], bgra);
            if (seen != colour && !within(colour, seen, tolerance)) mark(x);
        }
    }

    // Columns an edge runs by: green or grey, or with several samples a pixel a blend of them.
    void edges(int from, int to) {
        for (int x = from; x <= to; x++) {
            uint32_t seen = argb(row[x - left], bgra);
            if (within(grey, seen, tolerance) || within(green, seen, tolerance)) continue;
            if (blendTolerance != nullptr && blended(grey, green, seen, blendTolerance)) {
                blends++;
            } else {
                mark(x);
            }
        }
        if (blendTolerance != nullptr && to >= from) edgePixels += to - from + 1;
    }
};

}  // namespace

extern "C" JNIEXPORT jint JNICALL Java_com_quendar_orvik_host_natives_NativeHost_wrongPixels(
    JNIEnv* env, jclass, jobject pixels, jint left, jint top, jint width, jint rows, jintArray spans, jint grey,
    jint green, jint tolerance, jfloatArray blendTolerance, jboolean bgra, jbyteArray mask, jintArray edges) {
    auto* stored = static_cast<const uint32_t*>(env->GetDirectBufferAddress(pixels));
    jsize spanCount = env->GetArrayLength(spans);
    if (stored == nullptr || width < 1 || rows < 1 || left < 0 || top < 0 ||
        env->GetDirectBufferCapacity(pixels) < jlong{width} * rows * 4 || spanCount < (top + rows) * 4 ||
        (mask != nullptr && env->GetArrayLength(mask) < jlong{width} * rows) ||
        (blendTolerance != nullptr && env->GetArrayLength(blendTolerance) < 4) ||
        (edges != nullptr && env->GetArrayLength(edges) < 2)) {
        throwIllegalArgument(env, "wrongPixels: " + std::to_string(width) + "x" + std::to_string(rows) +
                                      " pixels at (" + std::to_string(left) + ", " + std::to_string(top) +
                                      ") do not fit the buffers given");
        return -1;
    }
    std::vector<jint> span(static_cast<size_t>(spanCount));
    env->GetIntArrayRegion(spans, 0, spanCount, span.data());
    std::vector<jbyte> marks(mask != nullptr ? static_cast<size_t>(width) * rows : 0);
    float blendTolerances[4] = {0, 0, 0, 0};
    if (blendTolerance != nullptr) env->GetFloatArrayRegion(blendTolerance, 0, 4, blendTolerances);
    // Swapping red and blue is its own inverse: the colours as the pixels are stored.
    const bool isBgra = bgra == JNI_TRUE;
    const std::vector<uint32_t> greys(static_cast<size_t>(width), argb(static_cast<uint32_t>(grey), isBgra));
    const std::vector<uint32_t> greens(static_cast<size_t>(width), argb(static_cast<uint32_t>(green), isBgra));
    const int right = left + width - 1;
    int wrong = 0;
    int edgePixels = 0;
    int blends = 0;
    for (int r = 0; r < rows; r++) {
        const int y = top + rows - 1 - r;  // read bottom row first
        const jint* s = &span[static_cast<size_t>(y) * 4];
        Check check{stored + static_cast<size_t>(r) * width, left, static_cast<uint32_t>(grey),
                    static_cast<uint32_t>(green), static_cast<uint32_t>(tolerance),
                    blendTolerance != nullptr ? blendTolerances : nullptr, isBgra, greys, greens,
                    mask != nullptr ? &marks[static_cast<size_t>(y - top) * width] : nullptr};
        // Per row: the first and last column that may be green, and the first and last that must be.
        const int possibleFrom = s[0] > left ? s[0] : left;
        const int possibleTo = s[1] < right ? s[1] : right;
        const int insideFrom = s[2] > possibleFrom ? s[2] : possibleFrom;
        const int insideTo = s[3] < possibleTo ? s[3] : possibleTo;
        if (possibleFrom > possibleTo) {
            check.span(left, right, check.grey, greys);
        } else {
            check.span(left, possibleFrom - 1, check.grey, greys);
            check.span(possibleTo + 1, right, check.grey, greys);
            if (insideFrom > insideTo) {
                check.edges(possibleFrom, possibleTo);
            } else {
                check.span(insideFrom, insideTo, check.green, greens);
                check.edges(possibleFrom, insideFrom - 1);
                check.edges(insideTo + 1, possibleTo);
            }
        }
        wrong += check.wrong;
        edgePixels += check.edgePixels;
        blends += check.blends;
    }
    if (edges != nullptr) {
        const jint counts[2] = {edgePixels, blends};
        env->SetIntArrayRegion(edges, 0, 2, counts);
    }
    if (mask != nullptr) env->SetByteArrayRegion(mask, 0, static_cast<jsize>(marks.size()), marks.data());
    return wrong;
}
