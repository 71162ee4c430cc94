#include <gtest/gtest.h>

#include "model/settings/CrystalDatabase.h"
#include "runtime/errors/Exceptions.h"
#include "support/ExceptionText.h"

namespace {

// No region is ever selected in this program: the default region's words are in force from the start.
TEST(RegionTerms, TextsBuiltBeforeAnyRegionIsSelectedUseTheDefaultRegion) {
    EXPECT_EQ(TextOf(NoMeetingException()), "Please load a Meeting first.");
    EXPECT_EQ(TextOf(CrystalInUseException(0)), gCrystalDatabase.GetCrystalName(0) + " is already in use.");
    EXPECT_FALSE(gCrystalDatabase.GetCrystalName(0).empty());
}

}  // namespace
