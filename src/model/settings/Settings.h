#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "model/settings/CSVProfile.h"
#include "model/settings/LabelPreset.h"
#include "model/settings/SettingsLayout.h"

// One hand-out transponder: car is a car slot index, 255 when it is on loan to nobody.
struct TrMap {
    uint32_t transponder = 0;
    uint8_t car = 255;
};

// One track of the personal-best store.
struct Track {
    static constexpr int cNameSize = 51;
    char name[cNameSize] = {};
    uint8_t countFinalsForPBs = 1;
};

enum RulesType : uint8_t {
    RulesType_BRCAOnRoad = 0,
    RulesType_ROAR = 1,
    RulesType_BRCAOffRoad = 2,
    RulesType_BRCARallyX = 3,
    RulesType_Count = 4,
};

// "BRCA On-Road", "ROAR", "BRCA Off-Road", "BRCA RallyX"; "" after a failed check.
const char* GetRulesTypeName(int rulesType);

// The platform's default printer, asked when defaults are built; empty when there is none.
using PrinterNameProvider = std::string (*)();

// All configuration of the program, kept as the settings file "Vantrel.ini" holds it. Texts are
// Windows-1252 and zero-terminated inside their arrays. The record takes no lock: the settings screen
// writes it on the user-interface thread, worker threads read single fields.
class Settings {
public:
    static constexpr uint8_t cNoPort = 255;
    static constexpr uint8_t cNoCar = 255;
    static constexpr int cCarSlotCount = 100;
    static constexpr int cCrystalTableEntryCntMax = 255;
    static constexpr int cMaxNoOfTracks = 30;
    static constexpr int cLabelPresetCount = 10;
    static constexpr int cHandoutCount = 100;
    static constexpr int cTransponderMapSize = 100;
    static constexpr int eDoNotShowAgainBox_Count = 100;
    static constexpr int cMaxFileNameLength = 1024;
    static constexpr int cIpAddressCopySize = 50;
    static constexpr int cRegionCount = 3;
    static constexpr int32_t cMinStaggeredStartGap = 75;
    static constexpr int32_t cMaxStaggeredStartGap = 1000;
    using TransponderToCarMap = std::array<uint8_t, cTransponderMapSize>;

    // The defaults; the data directory is "~/Race Meetings/" when it exists, else "~/Race Data/".
    Settings();

    // The default printer of records built afterwards (until then the PRINTER or LPDEST variable,
    // which gSettings, built at program start, takes).
    static void SetDefaultPrinterProvider(PrinterNameProvider provider);

    // Creates the default data folder when it is the one in use, then reads the settings file over
    // the record (a shorter file overwrites its prefix only) and repairs it: no port without its
    // device, the older decoder numbering, import profile 0 afresh, and every text terminated and
    // every out-of-range index or count back to its default. FileLoadException (name, 0x10), with
    // nothing loaded, when the file cannot be read whole (missing, a folder, a read error).
    void Load();
    // Writes the whole record through a temporary file; FileSaveException (name, 0x10) on any
    // failure, the old file untouched.
    void Save() const;
    // The application directory + "Vantrel.ini".
    static std::string GetFileName();
    // The data directory + "PersonalBests.kpb".
    std::string GetPersonalBestsFileName() const;
    // The "---- Settings ----" section of a diagnostic dump; nothing for a null file.
    void Dump(FILE* file) const;
    // Makes gSettings's Dump the settings section of every diagnostic dump; Load of gSettings calls it.
    static void RegisterDumpSection();

    // The data folder on this machine: a Windows folder of the file ("C:\Race Meetings\") as its
    // Linux path when that exists, else the default; the file keeps the stored bytes.
    const char* GetDataDirectory() const { return dataFolder.c_str(); }

    // Decoder: type 0 none, 1 AMB System 20, 2 AMBrc, 3 AMBrc3; port 0 USB, 1..4 COM1..4, 5 TCP/IP.
    uint8_t GetLapCounterType() const { return lapCounterType; }
    // Type 0 also sets the port to none.
    void SetLapCounterType(uint8_t type);
    uint8_t GetLapCounterPort() const { return lapCounterPort; }
    void SetLapCounterPort(uint8_t port) { lapCounterPort = port; }
    bool UsesPersonalTransponders() const { return lapCounterType == 2 || lapCounterType == 3; }
    bool GetPrintTransponders() const { return UsesPersonalTransponders(); }
    const char* GetLapCounterIpAddress() const { return lapCounterIpAddress; }
    // Keeps at most 49 characters.
    void SetLapCounterIpAddress(const char* address);
    bool GetAllowMultipleTranspondersPerCar() const { return allowMultipleTranspondersPerCar != 0; }
    void SetAllowMultipleTranspondersPerCar(bool on) { allowMultipleTranspondersPerCar = on; }
    bool GetEnableLoopInMidGrid() const { return enableLoopInMidGrid != 0; }
    void SetEnableLoopInMidGrid(bool on) { enableLoopInMidGrid = on; }

    // Print fields: the flags, and the print-field id each gives when on (0 when off).
    bool GetPrintCrystals() const { return printCrystals != 0; }
    void SetPrintCrystals(bool on) { printCrystals = on; }
    bool GetPrintArcNo() const { return printArcNo != 0; }
    void SetPrintArcNo(bool on) { printArcNo = on; }
    bool GetPrintFormulas() const { return printFormulas != 0; }
    void SetPrintFormulas(bool on) { printFormulas = on; }
    bool GetPrintCarMakes() const { return printCarMakes != 0; }
    void SetPrintCarMakes(bool on) { printCarMakes = on; }
    bool GetPrintMemberTypes() const { return printMemberTypes != 0; }
    void SetPrintMemberTypes(bool on) { printMemberTypes = on; }
    bool GetPrintBRCANos() const { return printBRCANos != 0; }
    void SetPrintBRCANos(bool on) { printBRCANos = on; }
    bool GetPrintPaid() const { return printPaid != 0; }
    void SetPrintPaid(bool on) { printPaid = on; }
    bool GetPrintLapTimes() const { return printLapTimes != 0; }
    void SetPrintLapTimes(bool on) { printLapTimes = on; }
    uint8_t GetArcNoPrintField() const { return printArcNo ? 24 : 0; }
    uint8_t GetCrystalPrintField() const { return printCrystals ? 25 : 0; }
    uint8_t GetFormulaPrintField() const { return printFormulas ? 29 : 0; }
    uint8_t GetTransponderPrintField() const { return UsesPersonalTransponders() ? 32 : 0; }
    uint8_t GetCarMakePrintField() const { return printCarMakes ? 33 : 0; }
    uint8_t GetBRCANoPrintField() const { return printBRCANos ? 34 : 0; }
    uint8_t GetMemberTypePrintField() const { return printMemberTypes ? 35 : 0; }
    uint8_t GetPaidPrintField() const { return printPaid ? 38 : 0; }

    // Copies printed automatically.
    uint8_t GetPrintHeatsCopies() const { return printHeatsCopies; }
    void SetPrintHeatsCopies(uint8_t copies) { printHeatsCopies = copies; }
    uint8_t GetPrintOverallCopies() const { return printOverallCopies; }
    void SetPrintOverallCopies(uint8_t copies) { printOverallCopies = copies; }
    uint8_t GetPrintFinalsCopies() const { return printFinalsCopies; }
    void SetPrintFinalsCopies(uint8_t copies) { printFinalsCopies = copies; }
    uint8_t GetPrintStartOrderCopies() const { return printStartOrderCopies; }
    void SetPrintStartOrderCopies(uint8_t copies) { printStartOrderCopies = copies; }
    uint16_t GetPrintNoLapTimes() const { return printNoLapTimes; }
    void SetPrintNoLapTimes(uint16_t count) { printNoLapTimes = count; }
    // Lap graphs: 0 none, 1 by position, 2 by fastest on each lap.
    uint8_t GetQualGraphType() const { return qualGraphType; }
    void SetQualGraphType(uint8_t type) { qualGraphType = type; }
    uint8_t GetFinalsGraphType() const { return finalsGraphType; }
    void SetFinalsGraphType(uint8_t type) { finalsGraphType = type; }

    // Printer.
    const char* GetPrinterName() const { return printerName; }
    // A null name or one longer than 1024 characters raises VantrelException 23.
    void SetPrinterName(const char* name);
    int32_t GetPrinterTopMargin() const { return printerTopMargin; }
    void SetPrinterTopMargin(int32_t millimetres) { printerTopMargin = millimetres; }
    int32_t GetPrinterLeftMargin() const { return printerLeftMargin; }
    void SetPrinterLeftMargin(int32_t millimetres) { printerLeftMargin = millimetres; }

    // Envelope labels: preset 0..9. An index of 10 or more fails a check and is not stored; so
    // does a preset number of 10 or more, which gives preset 0.
    uint8_t GetLabelPresetIndex() const { return labelPresetIndex; }
    void SetLabelPresetIndex(uint8_t index);
    LabelPreset& GetLabelPreset(int index);
    const LabelPreset& GetCurrentLabelPreset() const { return labelPresets[labelPresetIndex]; }

    // Member screen fields.
    bool GetDisplayCarMake() const { return displayCarMake != 0; }
    void SetDisplayCarMake(bool on) { displayCarMake = on; }
    bool GetDisplayMemberType() const { return displayMemberType != 0; }
    void SetDisplayMemberType(bool on) { displayMemberType = on; }
    bool GetDisplayFormula() const { return displayFormula != 0; }
    void SetDisplayFormula(bool on) { displayFormula = on; }
    bool GetDisplayBRCANo() const { return displayBRCANo != 0; }
    void SetDisplayBRCANo(bool on) { displayBRCANo = on; }
    bool GetDisplayPaid() const { return displayPaid != 0; }
    void SetDisplayPaid(bool on) { displayPaid = on; }
    bool GetDisplayExcludeFromFinalsSort() const { return displayExcludeFromFinalsSort != 0; }
    void SetDisplayExcludeFromFinalsSort(bool on) { displayExcludeFromFinalsSort = on; }

    // Heat board (type 0 none, 1 "Serial Port", 2 "Advanced Serial") and start lights (0 none,
    // 1 standard); ports 0..3 for COM1..COM4, 255 none. Type 0 also sets the port to none.
    uint8_t GetHeatBoardType() const { return heatBoardType; }
    void SetHeatBoardType(uint8_t type);
    uint8_t GetHeatBoardPort() const { return heatBoardPort; }
    void SetHeatBoardPort(uint8_t port) { heatBoardPort = port; }
    const char* GetHeatBoardName() const { return heatBoardName; }
    uint8_t GetLightsType() const { return lightsType; }
    void SetLightsType(uint8_t type);
    uint8_t GetLightsPort() const { return lightsPort; }
    void SetLightsPort(uint8_t port) { lightsPort = port; }

    // Announcements.
    bool GetStartFinishVoicesOn() const { return startFinishVoicesOn != 0; }
    void SetStartFinishVoicesOn(bool on) { startFinishVoicesOn = on; }
    bool GetAllVoicesOn() const { return allVoicesOn != 0; }
    void SetAllVoicesOn(bool on) { allVoicesOn = on; }
    bool GetPredictiveBeeps() const { return predictiveBeeps != 0; }
    void SetPredictiveBeeps(bool on) { predictiveBeeps = on; }
    bool GetRaceWarning01Mins() const { return raceWarning01Mins != 0; }
    void SetRaceWarning01Mins(bool on) { raceWarning01Mins = on; }
    bool GetRaceWarning02Mins() const { return raceWarning02Mins != 0; }
    void SetRaceWarning02Mins(bool on) { raceWarning02Mins = on; }
    bool GetRaceWarning05Mins() const { return raceWarning05Mins != 0; }
    void SetRaceWarning05Mins(bool on) { raceWarning05Mins = on; }
    bool GetRaceWarning10Mins() const { return raceWarning10Mins != 0; }
    void SetRaceWarning10Mins(bool on) { raceWarning10Mins = on; }
    // 0: the start-and-finish flag; 1, 2, 5, 10: that flag and the warning's; else false.
    bool IsRaceWarningOn(int minutes) const;
    // Staggered start gap in hundredths of a second, 75..1000.
    int32_t GetStaggeredStartGap() const { return staggeredStartGap; }
    int32_t GetStaggeredStartGapMs() const { return staggeredStartGap * 10; }
    // Seconds with two decimals; outside 0.75..10.00 raises InvalidValueException ("stagger time").
    void SetStaggeredStartGap(const char* text);

    // Spectator display device; a null name or one of 1025 characters or more raises code 23.
    const char* GetRaceDisplayName() const { return raceDisplayName; }
    void SetRaceDisplayName(const char* name);

    // Practice: minimum lap and best-run length in seconds, the run gap in seconds (at most 65535,
    // else InvalidTimeException).
    uint8_t GetPracticeMinLap() const { return practiceMinLap; }
    void SetPracticeMinLap(uint8_t seconds) { practiceMinLap = seconds; }
    int32_t GetPracticeBestRun() const { return practiceBestRun; }
    void SetPracticeBestRun(int32_t seconds) { practiceBestRun = seconds; }
    uint16_t GetPracticeMinRunGap() const { return practiceMinRunGap; }
    void SetPracticeMinRunGap(int32_t seconds);

    // Region: 0 United Kingdom, 1 USA & Canada, 2 Africa; others raise InvalidValueException.
    uint8_t GetRegion() const { return region; }
    void SetRegion(int newRegion);

    // Web pages after each race.
    bool GetEnableAutoWebOutput() const { return enableAutoWebOutput != 0; }
    void SetEnableAutoWebOutput(bool on) { enableAutoWebOutput = on; }
    // Found as the data folder is (default "~/Race Data/Web"); the file keeps the stored bytes.
    const char* GetWebOutputDirectory() const { return webFolder.c_str(); }
    // A null text or one longer than 1024 characters raises VantrelException 23.
    void SetWebOutputDirectory(const char* directory);

    // Rules type of new meetings; a type of 4 or more fails a check and is not stored.
    uint8_t GetDefaultRulesType() const { return defaultRulesType; }
    void SetDefaultRulesType(uint8_t type);

    CSVProfileDatabase& GetCSVProfileDatabase() { return csvProfiles; }

    // The flag of message box number box; box 100 or more fails a check and raises code 53.
    uint8_t& GetDoNotShowAgainFlag(int box);

    // Hand-out transponders: appends every used entry.
    void GetHandoutTransponders(std::vector<TrMap>& out) const;
    // Clears all entries, then stores the list's; more than 100 raises code 38 after the first 100.
    void SetHandoutTransponders(const std::vector<TrMap>& list);
    // add(transponder, car) for every used entry whose car is not 255, in order.
    void AddHandoutTranspondersToMap(const std::function<void(uint32_t transponder, uint8_t car)>& add) const;

    // AMB System 20: entry i is the car index of transponder index i.
    const TransponderToCarMap& GetTransponderToCarMap() const { return transponderToCarMap; }
    void SetTransponderToCarMap(const TransponderToCarMap& map) { transponderToCarMap = map; }

    // Blocked crystals by crystal index; 255 (none) is never blocked and cannot be toggled.
    bool IsCrystalBlocked(uint8_t crystal) const;
    void GetBlockedCrystals(std::vector<uint8_t>& out) const;
    void ToggleBlockedCrystal(uint8_t crystal);
    void ClearBlockedCrystals();

    // Tracks 0..29; a number of 30 or more fails a check: an empty track, or nothing stored.
    Track GetTrack(int trackIdx) const;
    void SetTrack(int trackIdx, const Track& track);

private:
    static constexpr uint8_t cDefaultLapCounterType = 2;
    static constexpr uint8_t cDefaultLapCounterPort = 1;
    static constexpr uint8_t cDefaultGraphType = 1;
    static constexpr int32_t cDefaultStaggeredStartGap = 100;

    struct HandoutEntry {
        uint32_t transponder = 0;
        uint8_t car = 0;
    };

    template <class Self, class Image>
    static void Transfer(Self& self, Image& image);
    // The whole record in its file form over the bytes last loaded (which keeps reserved bytes).
    std::vector<uint8_t> SaveImage() const;
    // The record from a whole image, then ApplyLoadFixUps.
    void LoadImage(std::vector<uint8_t> image);
    // What a file may hold that the program cannot use: texts terminated inside their arrays,
    // selectors out of range put back, ports of absent devices cleared, the older type numbering
    // converted.
    void ApplyLoadFixUps();
    void SanitiseTexts();
    void SanitiseSelectors();
    void SetDefaultDirectories();
    void ResolveStoredFolders();

    char dataDirectory[SettingsLayout::cTextSize] = {};
    uint8_t lapCounterPort = cDefaultLapCounterPort;
    uint8_t printCrystals = 1;
    uint8_t printArcNo = 1;
    uint8_t printFormulas = 0;
    uint8_t printHeatsCopies = 1;
    uint8_t printOverallCopies = 1;
    uint8_t printFinalsCopies = 1;
    uint8_t labelPresetIndex = 0;
    LabelPreset labelPresets[cLabelPresetCount];
    uint8_t lapCounterType = cDefaultLapCounterType;
    uint8_t typeNumbering = 1;
    HandoutEntry handouts[cHandoutCount];
    char printerName[SettingsLayout::cTextSize] = {};
    uint8_t printCarMakes = 0;
    uint8_t displayCarMake = 0;
    uint8_t displayMemberType = 1;
    uint8_t displayFormula = 1;
    uint8_t displayBRCANo = 1;
    uint8_t displayPaid = 0;
    uint8_t printMemberTypes = 0;
    uint8_t printBRCANos = 0;
    uint8_t heatBoardType = 0;
    uint8_t heatBoardPort = cNoPort;
    uint8_t printPaid = 0;
    uint8_t qualGraphType = cDefaultGraphType;
    uint8_t finalsGraphType = cDefaultGraphType;
    uint8_t lightsType = 0;
    uint8_t lightsPort = cNoPort;
    uint8_t printStartOrderCopies = 0;
    uint8_t printLapTimes = 1;
    char heatBoardName[SettingsLayout::cTextSize] = {};
    uint8_t startFinishVoicesOn = 1;
    uint8_t allVoicesOn = 1;
    uint8_t predictiveBeeps = 1;
    char raceDisplayName[SettingsLayout::cTextSize] = {};
    uint8_t practiceMinLap = 5;
    int32_t practiceBestRun = 300;
    uint8_t region = 0;
    int32_t staggeredStartGap = cDefaultStaggeredStartGap;
    uint8_t raceWarning02Mins = 0;
    uint8_t raceWarning05Mins = 0;
    uint8_t raceWarning10Mins = 0;
    uint8_t enableAutoWebOutput = 0;
    char webOutputDirectory[SettingsLayout::cTextSize] = {};
    uint8_t defaultRulesType = RulesType_BRCAOnRoad;
    uint16_t printNoLapTimes = 50;
    CSVProfileDatabase csvProfiles;
    uint8_t doNotShowAgainFlags[eDoNotShowAgainBox_Count] = {};
    uint8_t raceWarning01Mins = 0;
    uint8_t allowMultipleTranspondersPerCar = 0;
    uint8_t displayExcludeFromFinalsSort = 0;
    TransponderToCarMap transponderToCarMap{};
    uint8_t blockedCrystals[cCrystalTableEntryCntMax] = {};
    uint8_t enableLoopInMidGrid = 0;
    Track tracks[cMaxNoOfTracks];
    char lapCounterIpAddress[SettingsLayout::cIpAddressSize] = {};
    int32_t printerTopMargin = 0;
    int32_t printerLeftMargin = 0;
    uint16_t practiceMinRunGap = 120;
    // The image last loaded (zeros before the first load); its reserved bytes are written back.
    std::vector<uint8_t> loadedImage;
    bool usesDefaultDataFolder = false;
    // The stored data and web folders as this machine opens them.
    std::string dataFolder;
    std::string webFolder;
};

// The one settings record of the program.
extern Settings gSettings;
