/*
 * Storage for the playback globals: playback starts at entry 0, playing.
 */
#include "playback/playback_state.h"

int frameIndex = 0;
int paused = 0;
