// A session as Java holds it: the address of an EglSession, headless or a
// window's, which the session natives of NativeHost take either way.
#ifndef ORVIK_HOST_SESSION_HANDLE_H
#define ORVIK_HOST_SESSION_HANDLE_H

#include <jni.h>

#include <memory>

#include "egl_session.h"
#include "jni_support.h"

inline EglSession* sessionOf(jlong handle) { return reinterpret_cast<EglSession*>(handle); }

// Throws what a session that failed says: SizeLimitException for a size past
// the config's pbuffers, GraphicsException otherwise.
inline void throwSessionError(JNIEnv* env, const EglSession& session) {
    if (session.sizeRefused()) {
        throwSizeLimit(env, session.error());
    } else {
        throwGraphics(env, session.error());
    }
}

// Opens a new Session with open(session) and returns its handle; on failure
// throws what the session says and returns 0.
template <class Session, class Open>
jlong openSession(JNIEnv* env, Open open) {
    auto opened = std::make_unique<Session>();
    if (!open(*opened)) {
        throwSessionError(env, *opened);
        return 0;
    }
    return reinterpret_cast<jlong>(static_cast<EglSession*>(opened.release()));
}

#endif
