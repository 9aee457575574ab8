// The resource table the program links: exactly the panel's template and the
// icon, under the names and language the program looks up, and exactly what
// the committed script produces now. The table is generated from the script
// at build time; the agreement test reads the script afresh at test time, so
// a table built from an older script (or edited by hand) fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "resources/rcgen/rc_build.h"
#include "resources/rcgen/rc_script.h"
#include "tests/resources/resources_test_support.h"

namespace {

using resources_test::FindResource;
using resources_test::kSpanishModern;
using resources_test::SourcePath;

TEST(ResourceTable, HoldsThePanelAndTheIconInSpanish) {
  ASSERT_EQ(kModuleResourceCount, 4u);
  EXPECT_NE(FindResource(RT_DIALOG, "COLORSCRDLG3", kSpanishModern), nullptr);
  EXPECT_NE(FindResource(RT_GROUP_ICON, MAKEINTRESOURCEA(32512), kSpanishModern), nullptr);
  EXPECT_NE(FindResource(RT_ICON, MAKEINTRESOURCEA(1), kSpanishModern), nullptr);
  EXPECT_NE(FindResource(RT_ICON, MAKEINTRESOURCEA(2), kSpanishModern), nullptr);
  for (size_t i = 0; i < kModuleResourceCount; ++i) {
    EXPECT_EQ(kModuleResources[i].language, 3082) << "entry " << i;
    EXPECT_NE(kModuleResources[i].data, nullptr) << "entry " << i;
  }
}

TEST(ResourceTable, IsWhatTheCommittedScriptProduces) {
  rcgen::Script script;
  std::vector<rcgen::BuiltResource> built;
  std::string error;
  ASSERT_TRUE(rcgen::ReadScriptFile(SourcePath("resources/kelvane.rc"), &script, &error)) << error;
  ASSERT_TRUE(rcgen::BuildResources(script, &built, &error)) << error;
  ASSERT_EQ(built.size(), kModuleResourceCount);
  for (size_t i = 0; i < built.size(); ++i) {
    SCOPED_TRACE("entry " + std::to_string(i));
    const ModuleResource& linked = kModuleResources[i];
    const rcgen::BuiltResource& fresh = built[i];
    EXPECT_EQ(linked.type, MAKEINTRESOURCEA(fresh.type));
    if (fresh.name.isOrdinal) {
      EXPECT_EQ(linked.name, MAKEINTRESOURCEA(fresh.name.ordinal));
    } else {
      ASSERT_FALSE(IS_INTRESOURCE(linked.name));
      EXPECT_STREQ(linked.name, fresh.name.text.c_str());
    }
    EXPECT_EQ(linked.language, fresh.language);
    ASSERT_EQ(linked.size, fresh.data.size());
    const auto differ = std::mismatch(fresh.data.begin(), fresh.data.end(), linked.data);
    EXPECT_TRUE(differ.first == fresh.data.end())
        << "first difference at byte " << (differ.first - fresh.data.begin()) << ": the table was built from another script";
  }
}

}  // namespace
