// A pbuffer on EGL's surfaceless platform: no window, no display server.
#ifndef ORVIK_HOST_HEADLESS_BACKEND_H
#define ORVIK_HOST_HEADLESS_BACKEND_H

#include "surface_backend.h"

class HeadlessBackend : public SurfaceBackend {
public:
    // Past the config's largest pbuffer the size is refused (egl.sizeRefused()).
    bool createSurface(EglCore& egl, int width, int height) override;
};

#endif
