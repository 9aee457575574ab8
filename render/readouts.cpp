#include "render/readouts.h"

#include "orbit/orbit.h"

namespace {

constexpr double kDistanceFactor = 10.0;
constexpr double kRatioFactor = 100.0;
// The single-precision 0.01 (0.0099999998): i * 0.01f often lies just below
// i / 100, so the step read-out of 1 shows 0000 and that of 2 shows 0001.
constexpr float kStepFactor = 0.01f;

// The last entry holds no distances in the tables (see the header).
constexpr int kLastIndex = kTableSize - 1;

int ClampToTable(int index)
{
    if (index < 0) {
        return 0;
    }
    if (index > kLastIndex) {
        return kLastIndex;
    }
    return index;
}

OrbitDistances DistancesAt(int index)
{
    if (index == kLastIndex) {
        return DistancesOf(trajectory[index]);
    }
    return {sunDistance[index], focusDistance[index], directrixDistance[index]};
}

}  // namespace

FrameReadouts ComputeReadouts(int index)
{
    const int i = ClampToTable(index);
    const OrbitDistances d = DistancesAt(i);
    const double sun = d.sun;
    const double focus = d.focus;
    const double directrix = d.directrix;

    FrameReadouts r;
    r.sunTimes10 = static_cast<float>(sun * kDistanceFactor);
    r.focusTimes10 = static_cast<float>(focus * kDistanceFactor);
    r.directrixTimes10 = static_cast<float>(directrix * kDistanceFactor);
    r.focalSumTimes10 = static_cast<float>((focus + sun) * kDistanceFactor);
    r.ratioTimes100 = directrix != 0.0
        ? static_cast<float>(focus / directrix * kRatioFactor)
        : 0.0f;
    r.stepOver100 = static_cast<float>(double(i) * double(kStepFactor));
    return r;
}

void ReadoutValues(const FrameReadouts& readouts, float values[kReadoutCount])
{
    values[0] = readouts.sunTimes10;
    values[1] = readouts.focusTimes10;
    values[2] = readouts.directrixTimes10;
    values[3] = readouts.focalSumTimes10;
    values[4] = readouts.ratioTimes100;
    values[5] = readouts.stepOver100;
}
