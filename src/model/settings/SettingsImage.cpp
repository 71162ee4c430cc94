/*
 * Converts the settings record to and from its fixed-size file image and repairs what a file
 * brought in. Both directions run the same field list, Transfer: SaveImage gives it an encoder
 * over a copy of the last loaded bytes, LoadImage a decoder over the new ones. After decoding,
 * LoadImage keeps the raw image for the next save and then runs the fix-ups, which change the
 * fields and not the kept bytes. A stored field needs its line in Transfer, or it is neither read
 * nor written.
 */
#include "model/settings/SettingsImage.h"

#include "model/settings/Settings.h"

using namespace SettingsLayout;

namespace {

// A port byte: 0..3 for COM1..COM4 or none.
bool IsSerialPort(uint8_t port)
{
    // Serves the heat board and the lights, whose numbering starts with COM1 at 0; the lap counter
    // port has its own range.
    return port < 4 || port == Settings::cNoPort;
}

bool IsCarIndex(uint8_t car)
{
    // Slots are 0..99, so 100..254 are refused and 255 passes as no car.
    return car < Settings::cCarSlotCount || car == Settings::cNoCar;
}

}  // namespace

// Self is const Settings when saving and Settings when loading. The codec's parameters, taken by
// value or by reference, decide which way a line copies. The lines name absolute offsets, so their
// order has no effect on the result.
template <class Self, class Image>
void Settings::Transfer(Self& s, Image& image)
{
    image.Text(cDataDirectory.offset, s.dataDirectory, cTextSize);
    image.Byte(cLapCounterPort.offset, s.lapCounterPort);
    image.Byte(cPrintCrystals.offset, s.printCrystals);
    image.Byte(cPrintArcNo.offset, s.printArcNo);
    image.Byte(cPrintFormulas.offset, s.printFormulas);
    image.Byte(cPrintHeatsCopies.offset, s.printHeatsCopies);
    image.Byte(cPrintOverallCopies.offset, s.printOverallCopies);
    image.Byte(cPrintFinalsCopies.offset, s.printFinalsCopies);
    image.Byte(cLabelPresetIndex.offset, s.labelPresetIndex);
    for (size_t i = 0; i < cLabelPresetCount; ++i)
        LabelPreset::Transfer(s.labelPresets[i], image, cLabelPresets.offset + i * cLabelPresetSize);
    image.Byte(cLapCounterType.offset, s.lapCounterType);
    image.Byte(cTypeNumbering.offset, s.typeNumbering);
    for (size_t i = 0; i < SettingsLayout::cHandoutCount; ++i) {
        // Entry 3 starts at 0x08FC + 24 = 0x0914, with its car at 0x0918. The last three of the 8
        // bytes are not transferred, so a save keeps what the loaded image held there.
        size_t at = cHandoutTransponders.offset + i * cHandoutEntrySize;
        image.Long(at, s.handouts[i].transponder);
        image.Byte(at + 4, s.handouts[i].car);
    }
    image.Text(cPrinterName.offset, s.printerName, cTextSize);
    image.Byte(cPrintCarMakes.offset, s.printCarMakes);
    image.Byte(cDisplayCarMake.offset, s.displayCarMake);
    image.Byte(cDisplayMemberType.offset, s.displayMemberType);
    image.Byte(cDisplayFormula.offset, s.displayFormula);
    image.Byte(cDisplayBRCANo.offset, s.displayBRCANo);
    image.Byte(cDisplayPaid.offset, s.displayPaid);
    image.Byte(cPrintMemberTypes.offset, s.printMemberTypes);
    image.Byte(cPrintBRCANos.offset, s.printBRCANos);
    image.Byte(cHeatBoardType.offset, s.heatBoardType);
    image.Byte(cHeatBoardPort.offset, s.heatBoardPort);
    image.Byte(cPrintPaid.offset, s.printPaid);
    image.Byte(cQualGraphType.offset, s.qualGraphType);
    image.Byte(cFinalsGraphType.offset, s.finalsGraphType);
    image.Byte(cLightsType.offset, s.lightsType);
    image.Byte(cLightsPort.offset, s.lightsPort);
    image.Byte(cPrintStartOrderCopies.offset, s.printStartOrderCopies);
    image.Byte(cPrintLapTimes.offset, s.printLapTimes);
    image.Text(cHeatBoardName.offset, s.heatBoardName, cTextSize);
    image.Byte(cStartFinishVoicesOn.offset, s.startFinishVoicesOn);
    image.Byte(cAllVoicesOn.offset, s.allVoicesOn);
    image.Byte(cPredictiveBeeps.offset, s.predictiveBeeps);
    image.Text(cRaceDisplayName.offset, s.raceDisplayName, cTextSize);
    image.Byte(cPracticeMinLap.offset, s.practiceMinLap);
    image.Long(cPracticeBestRun.offset, s.practiceBestRun);
    image.Byte(cRegion.offset, s.region);
    image.Long(cStaggeredStartGap.offset, s.staggeredStartGap);
    image.Byte(cRaceWarning02Mins.offset, s.raceWarning02Mins);
    image.Byte(cRaceWarning05Mins.offset, s.raceWarning05Mins);
    image.Byte(cRaceWarning10Mins.offset, s.raceWarning10Mins);
    image.Byte(cEnableAutoWebOutput.offset, s.enableAutoWebOutput);
    image.Text(cWebOutputDirectory.offset, s.webOutputDirectory, cTextSize);
    image.Byte(cDefaultRulesType.offset, s.defaultRulesType);
    image.Word(cPrintNoLapTimes.offset, s.printNoLapTimes);
    CSVProfileDatabase::Transfer(s.csvProfiles, image, cCSVProfileDatabase.offset);
    image.Bytes(cDoNotShowAgainFlags.offset, s.doNotShowAgainFlags, cDoNotShowAgainCount);
    image.Byte(cRaceWarning01Mins.offset, s.raceWarning01Mins);
    image.Byte(cAllowMultipleTranspondersPerCar.offset, s.allowMultipleTranspondersPerCar);
    image.Byte(cDisplayExcludeFromFinalsSort.offset, s.displayExcludeFromFinalsSort);
    image.Bytes(cTransponderToCarMap.offset, s.transponderToCarMap.data(), SettingsLayout::cTransponderMapSize);
    image.Bytes(cBlockedCrystals.offset, s.blockedCrystals, cBlockedCrystalCount);
    image.Byte(cEnableLoopInMidGrid.offset, s.enableLoopInMidGrid);
    for (size_t i = 0; i < cTrackCount; ++i) {
        // Track 2 starts at 0x836B + 104 = 0x83D3, and its flag, after the 51 name bytes, lies at
        // 0x8406.
        size_t at = cTracks.offset + i * cTrackSize;
        image.Text(at, s.tracks[i].name, Track::cNameSize);
        image.Byte(at + Track::cNameSize, s.tracks[i].countFinalsForPBs);
    }
    image.Text(cLapCounterIpAddress.offset, s.lapCounterIpAddress, cIpAddressSize);
    image.Long(cPrinterTopMargin.offset, s.printerTopMargin);
    image.Long(cPrinterLeftMargin.offset, s.printerLeftMargin);
    image.Word(cPracticeMinRunGap.offset, s.practiceMinRunGap);
}

std::vector<uint8_t> Settings::SaveImage() const
{
    // Starting from the loaded bytes carries the reserved ranges through a load and save
    // unchanged. The encoder writes by index and does not grow the vector, so loadedImage must
    // have its full length even before the first load.
    std::vector<uint8_t> image = loadedImage;
    SettingsImageEncoder encoder(image);
    Transfer(*this, encoder);
    return image;
}

void Settings::LoadImage(std::vector<uint8_t> image)
{
    SettingsImageDecoder decoder(image);
    Transfer(*this, decoder);
    // Moved only after Transfer, because the decoder reads through a reference to image.
    loadedImage = std::move(image);
    ApplyLoadFixUps();
}

void Settings::ApplyLoadFixUps()
{
    SanitiseTexts();
    // Must come before the device tests below: a file with heat board type 7 and port 2 first gets
    // type 0 here, and only then does the type 0 test clear the port to 255.
    SanitiseSelectors();
    if (heatBoardType == 0)
        heatBoardPort = cNoPort;
    if (lightsType == 0)
        lightsPort = cNoPort;
    // Files of the older numbering had no AMB System 20 type and called it 2.
    if (lapCounterType == 2 && typeNumbering != 1)
        lapCounterType = 1;
    // Marks the type as converted. Without this, a type 2 (AMBrc) chosen later would be saved with
    // the old mark and turn into 1 at the next load.
    typeNumbering = 1;
    // Whatever the file held in profile 0 is replaced at each load; the other profiles keep their
    // sanitised contents.
    csvProfiles.GetProfile(0).ResetToDefault();
}

void Settings::SanitiseTexts()
{
    // Texts are copied as whole arrays, so a file may fill one without a zero. Zeroing the last
    // byte cuts such a text to 1024 characters and leaves shorter ones as they were.
    for (char* text : {dataDirectory, printerName, heatBoardName, raceDisplayName, webOutputDirectory})
        text[cTextSize - 1] = '\0';
    lapCounterIpAddress[cIpAddressSize - 1] = '\0';
    for (Track& track : tracks)
        track.name[Track::cNameSize - 1] = '\0';
}

// The file is outside input: every value that later selects an entry or counts entries is put back
// to its default when it is out of range.
void Settings::SanitiseSelectors()
{
    if (region >= cRegionCount)
        region = 0;
    // GetCurrentLabelPreset indexes the array directly with this value and relies on 0..9.
    if (labelPresetIndex >= cLabelPresetCount)
        labelPresetIndex = 0;
    for (int i = 0; i < cLabelPresetCount; ++i)
        labelPresets[i].Sanitise(LabelPreset::Default(i));
    if (defaultRulesType >= RulesType_Count)
        defaultRulesType = RulesType_BRCAOnRoad;
    for (int i = 0; i < CSVProfileDatabase::cMaxProfileCount; ++i)
        csvProfiles.GetProfile(i).Sanitise();
    // A bad entry falls back to its own index: entry 7 holding 180 becomes car 7, while 255 stays.
    for (int i = 0; i < cTransponderMapSize; ++i)
        if (!IsCarIndex(transponderToCarMap[i]))
            transponderToCarMap[i] = static_cast<uint8_t>(i);
    // A bad car becomes 255 here, so the transponder stays in the list but is on loan to nobody.
    for (HandoutEntry& entry : handouts)
        if (!IsCarIndex(entry.car))
            entry.car = cNoCar;
    if (lapCounterType > 3)
        lapCounterType = cDefaultLapCounterType;
    // 0 is USB, 1..4 are COM1..COM4 and 5 is TCP/IP, so 4 and 5 are valid here though IsSerialPort
    // refuses them.
    if (lapCounterPort > 5 && lapCounterPort != cNoPort)
        lapCounterPort = cDefaultLapCounterPort;
    if (heatBoardType > 2)
        heatBoardType = 0;
    if (!IsSerialPort(heatBoardPort))
        heatBoardPort = cNoPort;
    if (lightsType > 1)
        lightsType = 0;
    if (!IsSerialPort(lightsPort))
        lightsPort = cNoPort;
    if (qualGraphType > 2)
        qualGraphType = cDefaultGraphType;
    if (finalsGraphType > 2)
        finalsGraphType = cDefaultGraphType;
    // Only a long gap harms (a start that never ends); a short one is called at the announcer's floor.
    if (staggeredStartGap > cMaxStaggeredStartGap)
        staggeredStartGap = cDefaultStaggeredStartGap;
}
