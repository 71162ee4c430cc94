/*
 * Holds the byte map of the settings file as compile-time constants and proves that it has no gap
 * or overlap. Settings sizes its long texts and the IP address from here, and Settings::Transfer
 * takes its offsets from here, so record and image agree. Each span is defined as a constant and
 * listed again in cInFileOrder, which IsContiguous walks during compilation. Moving or resizing a
 * field makes existing settings files read wrongly, even when the new map still tiles.
 */
#pragma once

#include <cstddef>

// Where each field of the settings file lies: offset and size, in file order. The file is the
// record's bytes, little-endian, 35,268 of them.
namespace SettingsLayout {

// The offset counts from the first byte of the file; offset + size is where the next span must
// begin.
struct Span {
    size_t offset;
    // Transfer uses the offset alone and gets the width from the codec call, so a size changed
    // here needs its matching call changed too.
    size_t size;
};

// Equals 0x89C4, the end of the last span; the assertion at the bottom ties the two together.
inline constexpr size_t cImageSize = 35268;
// Room for 1024 characters and the closing zero. The long text arrays in Settings have this same
// size, so one memcpy fits both sides.
inline constexpr size_t cTextSize = 1025;
// Settings sizes its handouts array by its own constant, while Transfer loops with this one, so
// both must change together. The same holds for cTrackCount and cMaxNoOfTracks.
inline constexpr size_t cHandoutCount = 100;
// Four bytes of transponder, one of car and three that Transfer leaves alone.
inline constexpr size_t cHandoutEntrySize = 8;
inline constexpr size_t cLabelPresetCount = 10;
// Preset 2 begins at 0x072C + 2 * 46 = 0x0788.
inline constexpr size_t cLabelPresetSize = 46;
// Comes to 25,940 bytes, which take the database from 0x1C4C up to 0x81A0.
inline constexpr size_t cProfileDatabaseSize = 10 * 2594;
inline constexpr size_t cDoNotShowAgainCount = 100;
inline constexpr size_t cTransponderMapSize = 100;
// Covers crystal indices 0..254; 255 means none and has no flag.
inline constexpr size_t cBlockedCrystalCount = 255;
inline constexpr size_t cTrackCount = 30;
// Track::cNameSize (51) name bytes and one flag byte.
inline constexpr size_t cTrackSize = 52;
inline constexpr size_t cIpAddressSize = 51;

// The cReserved spans have no line in Transfer; their bytes come from the loaded image and go back
// as they were.
inline constexpr Span cReserved0000{0x0000, 1};
inline constexpr Span cDataDirectory{0x0001, cTextSize};
inline constexpr Span cReserved0402{0x0402, 802};
inline constexpr Span cLapCounterPort{0x0724, 1};
inline constexpr Span cPrintCrystals{0x0725, 1};
inline constexpr Span cPrintArcNo{0x0726, 1};
inline constexpr Span cPrintFormulas{0x0727, 1};
inline constexpr Span cPrintHeatsCopies{0x0728, 1};
inline constexpr Span cPrintOverallCopies{0x0729, 1};
inline constexpr Span cPrintFinalsCopies{0x072A, 1};
inline constexpr Span cLabelPresetIndex{0x072B, 1};
inline constexpr Span cLabelPresets{0x072C, cLabelPresetCount * cLabelPresetSize};
inline constexpr Span cLapCounterType{0x08F8, 1};
inline constexpr Span cTypeNumbering{0x08F9, 1};
// Ends at 0x08FC, a multiple of 4, where the first 4-byte transponder number starts.
inline constexpr Span cReserved08FA{0x08FA, 2};
inline constexpr Span cHandoutTransponders{0x08FC, cHandoutCount * cHandoutEntrySize};
inline constexpr Span cReserved0C1C{0x0C1C, 1};
inline constexpr Span cPrinterName{0x0C1D, cTextSize};
inline constexpr Span cPrintCarMakes{0x101E, 1};
inline constexpr Span cDisplayCarMake{0x101F, 1};
inline constexpr Span cDisplayMemberType{0x1020, 1};
inline constexpr Span cDisplayFormula{0x1021, 1};
inline constexpr Span cDisplayBRCANo{0x1022, 1};
inline constexpr Span cDisplayPaid{0x1023, 1};
inline constexpr Span cPrintMemberTypes{0x1024, 1};
inline constexpr Span cPrintBRCANos{0x1025, 1};
inline constexpr Span cHeatBoardType{0x1026, 1};
inline constexpr Span cHeatBoardPort{0x1027, 1};
inline constexpr Span cPrintPaid{0x1028, 1};
inline constexpr Span cQualGraphType{0x1029, 1};
inline constexpr Span cFinalsGraphType{0x102A, 1};
inline constexpr Span cLightsType{0x102B, 1};
inline constexpr Span cLightsPort{0x102C, 1};
inline constexpr Span cPrintStartOrderCopies{0x102D, 1};
inline constexpr Span cPrintLapTimes{0x102E, 1};
inline constexpr Span cHeatBoardName{0x102F, cTextSize};
inline constexpr Span cStartFinishVoicesOn{0x1430, 1};
inline constexpr Span cAllVoicesOn{0x1431, 1};
inline constexpr Span cPredictiveBeeps{0x1432, 1};
inline constexpr Span cRaceDisplayName{0x1433, cTextSize};
inline constexpr Span cPracticeMinLap{0x1834, 1};
// Takes the next 4-byte number from 0x1835 to 0x1838; cReserved183D does the same after the region
// byte.
inline constexpr Span cReserved1835{0x1835, 3};
inline constexpr Span cPracticeBestRun{0x1838, 4};
inline constexpr Span cRegion{0x183C, 1};
inline constexpr Span cReserved183D{0x183D, 3};
inline constexpr Span cStaggeredStartGap{0x1840, 4};
inline constexpr Span cRaceWarning02Mins{0x1844, 1};
inline constexpr Span cRaceWarning05Mins{0x1845, 1};
inline constexpr Span cRaceWarning10Mins{0x1846, 1};
inline constexpr Span cEnableAutoWebOutput{0x1847, 1};
inline constexpr Span cWebOutputDirectory{0x1848, cTextSize};
inline constexpr Span cDefaultRulesType{0x1C49, 1};
inline constexpr Span cPrintNoLapTimes{0x1C4A, 2};
inline constexpr Span cCSVProfileDatabase{0x1C4C, cProfileDatabaseSize};
inline constexpr Span cDoNotShowAgainFlags{0x81A0, cDoNotShowAgainCount};
inline constexpr Span cRaceWarning01Mins{0x8204, 1};
inline constexpr Span cAllowMultipleTranspondersPerCar{0x8205, 1};
inline constexpr Span cDisplayExcludeFromFinalsSort{0x8206, 1};
inline constexpr Span cTransponderToCarMap{0x8207, cTransponderMapSize};
inline constexpr Span cBlockedCrystals{0x826B, cBlockedCrystalCount};
inline constexpr Span cEnableLoopInMidGrid{0x836A, 1};
inline constexpr Span cTracks{0x836B, cTrackCount * cTrackSize};
inline constexpr Span cLapCounterIpAddress{0x8983, cIpAddressSize};
// The address ends at 0x8983 + 51 = 0x89B6; two more bytes put the margins at a multiple of 4.
inline constexpr Span cReserved89B6{0x89B6, 2};
inline constexpr Span cPrinterTopMargin{0x89B8, 4};
inline constexpr Span cPrinterLeftMargin{0x89BC, 4};
inline constexpr Span cPracticeMinRunGap{0x89C0, 2};
inline constexpr Span cReserved89C2{0x89C2, 2};

// A new span has to be listed here at its place, since the check sees only this list. To turn
// reserved bytes into a field, shrink or split the reserved span by the same number of bytes.
inline constexpr Span cInFileOrder[] = {
    cReserved0000, cDataDirectory, cReserved0402, cLapCounterPort, cPrintCrystals, cPrintArcNo,
    cPrintFormulas, cPrintHeatsCopies, cPrintOverallCopies, cPrintFinalsCopies, cLabelPresetIndex,
    cLabelPresets, cLapCounterType, cTypeNumbering, cReserved08FA, cHandoutTransponders, cReserved0C1C,
    cPrinterName, cPrintCarMakes, cDisplayCarMake, cDisplayMemberType, cDisplayFormula, cDisplayBRCANo,
    cDisplayPaid, cPrintMemberTypes, cPrintBRCANos, cHeatBoardType, cHeatBoardPort, cPrintPaid,
    cQualGraphType, cFinalsGraphType, cLightsType, cLightsPort, cPrintStartOrderCopies, cPrintLapTimes,
    cHeatBoardName, cStartFinishVoicesOn, cAllVoicesOn, cPredictiveBeeps, cRaceDisplayName,
    cPracticeMinLap, cReserved1835, cPracticeBestRun, cRegion, cReserved183D, cStaggeredStartGap,
    cRaceWarning02Mins, cRaceWarning05Mins, cRaceWarning10Mins, cEnableAutoWebOutput,
    cWebOutputDirectory, cDefaultRulesType, cPrintNoLapTimes, cCSVProfileDatabase,
    cDoNotShowAgainFlags, cRaceWarning01Mins, cAllowMultipleTranspondersPerCar,
    cDisplayExcludeFromFinalsSort, cTransponderToCarMap, cBlockedCrystals, cEnableLoopInMidGrid,
    cTracks, cLapCounterIpAddress, cReserved89B6, cPrinterTopMargin, cPrinterLeftMargin,
    cPracticeMinRunGap, cReserved89C2,
};

// Every field begins where the one before it ends, and the last ends at the image's end.
constexpr bool IsContiguous()
{
    // The first byte not yet covered. The first two spans take it from 0 to 1 and then to 1 + 1025
    // = 0x0402, the offset of the third.
    size_t end = 0;
    for (const Span& span : cInFileOrder) {
        // A larger offset means a gap, a smaller one an overlap or a wrong order.
        if (span.offset != end)
            return false;
        end += span.size;
    }
    // Catches a missing or surplus tail, which the loop cannot see because no span follows the
    // last.
    return end == cImageSize;
}
static_assert(IsContiguous(), "settings fields must tile the 35,268-byte image in file order");

}  // namespace SettingsLayout
