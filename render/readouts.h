// The six numbers a frame shows, from the orbit tables: one function, used by
// the frame drawing and by the read-out export, so that the numbers on screen
// and in a table can never differ.
#pragma once

// The values exactly as they are handed to DrawNumber. Each is formed in
// double from the single-precision distances and constants and rounded to
// single once. DrawNumber shows four digits of value * 100, truncated, so:
struct FrameReadouts {
    float sunTimes10;        // distance to the attracting centre, thousandths shown
    float focusTimes10;      // distance to the second focus, thousandths shown
    float directrixTimes10;  // distance to the directrix, thousandths shown
    float focalSumTimes10;   // sun + focus distance, thousandths shown
    float ratioTimes100;     // focus / directrix distance, ten-thousandths shown
    float stepOver100;       // index * 0.01f: the step number shown
};

constexpr int kReadoutCount = 6;

// The read-outs of orbit-table entry `index`, the value frameIndex has after
// a frame's advance (1 to 599 in a playback). An index outside the table is
// taken as its nearest end, so no caller can make this read past the tables.
//
// The orbit model never forms the distances of its last entry (599) and
// leaves them 0 in the tables; here they are formed from that entry's position
// with the model's own formulas, so the last frame shows true distances
// instead of zeros and 0 / 0. The tables themselves are not touched.
//
// A zero directrix distance (only in tables not filled yet) gives a ratio of
// 0 rather than a division by zero.
FrameReadouts ComputeReadouts(int index);

// The six values in drawing order (sun, focus, directrix, sum, ratio, step).
void ReadoutValues(const FrameReadouts& readouts, float values[kReadoutCount]);
