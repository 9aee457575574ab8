// Playback state of the animation: which orbit-table entry the next frame is
// drawn from, and whether the clock's ticks draw frames.
#pragma once

// The entry from which the next frame is drawn. Every frame advances it by one;
// the control panel's restart sets it back to 0.
extern int frameIndex;

// 1: the ticks draw no frames (paused, or the playback has ended); 0: playing.
extern int paused;
