// Table entries compared bit for bit with the values of the integration's
// arithmetic: any intermediate carried at another precision, a fused
// multiply-add or a full first kick changes the low bits of these entries.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "orbit/orbit.h"
#include "tests/orbit/orbit_test_support.h"

namespace {

struct ExpectedEntry {
  const char* name;
  float actual;
  float expected;
};

void ExpectBitIdentical(const std::vector<ExpectedEntry>& entries) {
  for (const ExpectedEntry& entry : entries) {
    EXPECT_EQ(FloatBits(entry.actual), FloatBits(entry.expected))
        << entry.name << " is " << std::hexfloat << entry.actual << " ("
        << std::defaultfloat << entry.actual << "), expected " << std::hexfloat
        << entry.expected;
  }
}

class OrbitTables : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureOrbitSimulated(); }
};

TEST_F(OrbitTables, StartEntriesAreTheInitialConditions) {
  ExpectBitIdentical({
      {"trajectory[0].x", trajectory[0].x, 5.0f},
      {"trajectory[0].y", trajectory[0].y, 0.0f},
      {"velocity[0].x", velocity[0].x, 0.0f},
      {"velocity[0].y", velocity[0].y, 0.00499999989f},  // 0.005 as a float
      {"sunDistance[0]", sunDistance[0], 5.0f},
      {"focusDistance[0]", focusDistance[0], 0.703999996f},
      {"directrixDistance[0]", directrixDistance[0], 0.93200016f},
  });
}

// The first move takes half a kick: a full one would give x = 4.999955.
TEST_F(OrbitTables, EarlyEntriesFollowTheHalfKickStart) {
  ExpectBitIdentical({
      {"trajectory[1].x", trajectory[1].x, 4.99997759f},
      {"trajectory[1].y", trajectory[1].y, 0.00749999983f},
      {"trajectory[2].x", trajectory[2].x, 4.99988747f},
      {"trajectory[2].y", trajectory[2].y, 0.0149999326f},
      {"trajectory[3].x", trajectory[3].x, 4.99975252f},
      {"trajectory[3].y", trajectory[3].y, 0.0224997289f},
      {"velocity[1].x", velocity[1].x, -0.0000299999992f},
      {"velocity[1].y", velocity[1].y, 0.00499999989f},
      {"velocity[2].x", velocity[2].x, -0.0000600001658f},
      {"velocity[2].y", velocity[2].y, 0.00499995472f},
      {"sunDistance[1]", sunDistance[1], 4.99998331f},
      {"focusDistance[1]", focusDistance[1], 0.70401752f},
      {"directrixDistance[1]", directrixDistance[1], 0.932022572f},
  });
}

TEST_F(OrbitTables, LastEntriesAfter599Steps) {
  ExpectBitIdentical({
      {"trajectory[599].x", trajectory[599].x, 2.6758945f},
      {"trajectory[599].y", trajectory[599].y, -1.86163652f},
      {"velocity[599].x", velocity[599].x, 0.0114203133f},
      {"velocity[599].y", velocity[599].y, 0.00139753334f},
      {"sunDistance[598]", sunDistance[598], 3.24692559f},
      {"focusDistance[598]", focusDistance[598], 2.48073411f},
      {"directrixDistance[598]", directrixDistance[598], 3.27323604f},
  });
}

// The distances of the last position are never formed: entry 599 stays +0.
TEST_F(OrbitTables, DistanceEntry599StaysZero) {
  EXPECT_EQ(FloatBits(sunDistance[kTableSize - 1]), 0u);
  EXPECT_EQ(FloatBits(focusDistance[kTableSize - 1]), 0u);
  EXPECT_EQ(FloatBits(directrixDistance[kTableSize - 1]), 0u);
}

// Entries away from the listed ones, from an independent re-computation of the
// same arithmetic (double arithmetic with explicit single-precision rounding).
// 451 and 452 bracket the periapsis, where the steps are longest.
TEST_F(OrbitTables, MidOrbitEntriesMatchIndependentComputation) {
  ExpectBitIdentical({
      {"trajectory[100].x", trajectory[100].x, 0x1.3150cp+2f},            // 4.77055359
      {"trajectory[100].y", trajectory[100].y, 0x1.7a151ep-1f},           // 0.738442361
      {"velocity[100].x", velocity[100].x, -0x1.90e19cp-9f},              // -0.0030584815
      {"velocity[100].y", velocity[100].y, 0x1.386a5p-8f},                // 0.00476707891
      {"sunDistance[100]", sunDistance[100], 0x1.34f398p+2f},             // 4.82736778
      {"focusDistance[100]", focusDistance[100], 0x1.c16c6cp-1f},         // 0.877780318
      {"directrixDistance[100]", directrixDistance[100], 0x1.29549p+0f},  // 1.16144657
      {"trajectory[300].x", trajectory[300].x, 0x1.60ab2ap+1f},            // 2.75522351
      {"trajectory[300].y", trajectory[300].y, 0x1.d7ebecp+0f},            // 1.84344363
      {"velocity[300].x", velocity[300].x, -0x1.6bfecep-7f},               // -0.0111082559
      {"velocity[300].y", velocity[300].y, 0x1.ae4ecep-10f},               // 0.00164149411
      {"sunDistance[300]", sunDistance[300], 0x1.a8537cp+1f},              // 3.31504774
      {"focusDistance[300]", focusDistance[300], 0x1.3386f6p+1f},          // 2.40255618
      {"directrixDistance[300]", directrixDistance[300], 0x1.96a09ep+1f},  // 3.17677665
      {"trajectory[451].x", trajectory[451].x, -0x1.6d95c2p-1f},           // -0.714033186
      {"trajectory[451].y", trajectory[451].y, 0x1.2de69ep-5f},            // 0.0368531309
      {"velocity[451].x", velocity[451].x, -0x1.d3e206p-10f},              // -0.00178483163
      {"velocity[451].y", velocity[451].y, -0x1.1e117cp-5f},               // -0.0349204466
      {"sunDistance[451]", sunDistance[451], 0x1.6e1254p-1f},              // 0.714983582
      {"focusDistance[451]", focusDistance[451], 0x1.40a69ap+2f},          // 5.01016855
      {"directrixDistance[451]", directrixDistance[451], 0x1.a9589cp+2f},  // 6.64603329
      {"trajectory[452].x", trajectory[452].x, -0x1.6dd49ap-1f},           // -0.714512646
      {"trajectory[452].y", trajectory[452].y, -0x1.0042fep-6f},           // -0.0156409722
      {"velocity[452].x", velocity[452].x, -0x1.4f2d74p-12f},              // -0.000319650222
      {"velocity[452].y", velocity[452].y, -0x1.1eb014p-5f},               // -0.03499607
      {"sunDistance[452]", sunDistance[452], 0x1.6deb0ap-1f},              // 0.714683831
      {"focusDistance[452]", focusDistance[452], 0x1.40aca4p+2f},          // 5.01053715
      {"directrixDistance[452]", directrixDistance[452], 0x1.a96078p+2f},  // 6.64651299
      {"trajectory[597].x", trajectory[597].x, 0x1.521e3p+1f},             // 2.64154625
      {"trajectory[597].y", trajectory[597].y, -0x1.dda2f6p+0f},           // -1.86576784
      {"velocity[597].x", velocity[597].x, 0x1.7a0c8cp-7f},                // 0.0115371402
      {"velocity[597].y", velocity[597].y, 0x1.58ce2ep-10f},               // 0.00131532818
      {"sunDistance[597]", sunDistance[597], 0x1.9df438p+1f},              // 3.23401546
      {"focusDistance[597]", focusDistance[597], 0x1.3f3008p+1f},          // 2.4936533
      {"directrixDistance[597]", directrixDistance[597], 0x1.a52d98p+1f},  // 3.29045391
  });
}

// DistancesOf is the code that fills the distance tables, so it must agree
// with every stored entry, and it gives the distances of the last position
// that the tables leave out.
TEST_F(OrbitTables, DistancesOfAgreesWithEveryStoredEntry) {
  for (int i = 0; i < kTableSize - 1; ++i) {
    const OrbitDistances distances = DistancesOf(trajectory[i]);
    ASSERT_EQ(FloatBits(distances.sun), FloatBits(sunDistance[i])) << "entry " << i;
    ASSERT_EQ(FloatBits(distances.focus), FloatBits(focusDistance[i])) << "entry " << i;
    ASSERT_EQ(FloatBits(distances.directrix), FloatBits(directrixDistance[i])) << "entry " << i;
  }
  const OrbitDistances last = DistancesOf(trajectory[kTableSize - 1]);
  ExpectBitIdentical({
      {"DistancesOf(trajectory[599]).sun", last.sun, 0x1.a14028p+1f},              // 3.25977039
      {"DistancesOf(trajectory[599]).focus", last.focus, 0x1.3be38p+1f},           // 2.46788025
      {"DistancesOf(trajectory[599]).directrix", last.directrix, 0x1.a0c812p+1f},  // 3.25610566
  });
}

}  // namespace
