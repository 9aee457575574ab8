// The rendering handles a frame needs when the tests draw it without the
// program: both quadrics, no window (the swap does nothing) and the playback
// at its start.
#pragma once

#include "playback/playback_state.h"
#include "render/frame.h"

inline void PrepareFrameHandles() {
    sunQuadric = gluNewQuadric();
    planetQuadric = gluNewQuadric();
    hDC = nullptr;
    frameIndex = 0;
}

inline void ReleaseFrameHandles() {
    gluDeleteQuadric(sunQuadric);
    gluDeleteQuadric(planetQuadric);
    sunQuadric = nullptr;
    planetQuadric = nullptr;
    frameIndex = 0;
}
