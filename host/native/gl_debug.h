// --gl-debug on the context current on the calling thread: KHR_debug's
// output on, synchronous, into the session's queue.
#ifndef ORVIK_HOST_GL_DEBUG_H
#define ORVIK_HOST_GL_DEBUG_H

#include <string>

#include "render_session.h"

// Empty when the context is a debug one and its messages reach the queue;
// otherwise what falls short, in one line (the messages the GL still gives
// are queued all the same).
std::string startGlDebugOutput(RenderSession& session);

#endif
