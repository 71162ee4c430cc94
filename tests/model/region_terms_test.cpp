#include <gtest/gtest.h>

#include "model/settings/CrystalDatabase.h"
#include "model/settings/RegionStrings.h"
#include "runtime/errors/Exceptions.h"
#include "support/ExceptionText.h"

namespace {

// No region is ever selected in this program: the default region's words are in force from the start.
TEST(RegionTerms, TextsBuiltBeforeAnyRegionIsSelectedUseTheDefaultRegion) {
    EXPECT_EQ(TextOf(NoMeetingException()), "Please load a Meeting first.");
    EXPECT_EQ(GetRegionString(eRegionString_Final), std::string("Final"));
    EXPECT_FALSE(gCrystalDatabase.GetCrystalName(0).empty());
}

}  // namespace
