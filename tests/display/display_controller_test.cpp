/*
 * Checks the table behind DisplayController's modes: which columns each mode shows, in which
 * order, and with which title style. One controller walks through all the modes in turn, so the
 * state left by one case is what the next one starts from.
 */
#include <gtest/gtest.h>

#include "display/DisplayController.h"
#include "support/RecordingCanvas.h"
#include "support/TempHome.h"

namespace {

TEST(DisplayControllerTest, ModesTableGivesColumnsInItsOwnOrderAndTitleStyles)
{
    struct Case {
        int mode;
        std::vector<uint8_t> ids;
        uint8_t titleStyle;
    };
    const std::vector<uint8_t> predicted{1, 2, 3, 22, 23}, lapTimes{1, 2, 3, 10, 11}, gap{1, 2, 3, 13};
    // Declared before the controller so that both outlive it, as locals are destroyed in reverse
    // order.
    TempHome home;
    RecordingDisplays displays;
    DisplayController controller;
    controller.OpenDevice("Display 1");
    // The order of the cases matters: modes 13 and -1 expect the gap columns only because mode 12
    // was selected just before them.
    for (const Case& c : std::vector<Case>{{0, {1, 3, 10, 11, 7}, 1},
                                           {1, predicted, 2},
                                           {2, predicted, 2},
                                           {3, {1, 2, 3, 8}, 2},
                                           {4, {1, 2, 3, 8, 20}, 2},
                                           {5, lapTimes, 2},
                                           {6, lapTimes, 2},
                                           {7, lapTimes, 2},
                                           {8, {1, 2, 3, 11, 20}, 2},
                                           {9, gap, 2},
                                           {10, gap, 2},
                                           {11, gap, 2},
                                           {12, gap, 2},
                                           // Other modes leave the last one.
                                           {13, gap, 2},
                                           {-1, gap, 2}}) {
        controller.SelectMode(c.mode);
        const DisplayMode& mode = controller.GetMode();
        // Only the first count entries of ids belong to the mode, so just those are compared.
        EXPECT_EQ(std::vector<uint8_t>(mode.ids, mode.ids + mode.count), c.ids) << "mode " << c.mode;
        EXPECT_EQ(mode.titleStyle, c.titleStyle) << "mode " << c.mode;
    }
    // Returning to mode 0 also shows that the style reaches the opened device: title style 1 is 40
    // pixels high.
    controller.SelectMode(0);
    EXPECT_EQ(controller.GetDevice()->GetTitleHeight(), 40);
}

}  // namespace
