// A session as Java holds it: the address of a RenderSession on any back
// end, which the session natives of NativeHost take whatever its kind.
#ifndef ORVIK_HOST_SESSION_HANDLE_H
#define ORVIK_HOST_SESSION_HANDLE_H

#include <jni.h>

#include <memory>

#include "jni_support.h"
#include "render_session.h"

inline RenderSession* sessionOf(jlong handle) { return reinterpret_cast<RenderSession*>(handle); }

// The back end of a session known to be of that kind.
template <class Backend>
Backend& backendOf(jlong handle) {
    return static_cast<Backend&>(sessionOf(handle)->backend());
}

// Throws what a session that failed says: SizeLimitException for a size past
// the config's pbuffers, GraphicsException otherwise.
inline void throwSessionError(JNIEnv* env, const SessionFailure& failure) {
    if (failure.sizeRefused) {
        throwSizeLimit(env, failure.message);
    } else if (failure.configMissing) {
        throwConfigMissing(env, failure);
    } else {
        throwGraphics(env, failure.message);
    }
}

// The handle of an opened session, which Java then owns; for none, throws
// why and returns 0.
inline jlong handOver(JNIEnv* env, std::unique_ptr<RenderSession> session, const SessionFailure& failure) {
    if (session == nullptr) {
        throwSessionError(env, failure);
        return 0;
    }
    return reinterpret_cast<jlong>(session.release());
}

#endif
