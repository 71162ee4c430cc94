/*
 * Holds the program's settings, gives them defaults and moves them to and from Vantrel.ini as one
 * byte image. Load lays the file over an image of the present settings, takes the result in and
 * then resolves the folders; Save writes the whole image. Each folder is kept twice: as the stored
 * text, which may be a Windows path, and as the folder really opened on this machine. Bad input
 * makes some setters throw, while others fail a check and keep the old value.
 */
#include "model/settings/Settings.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>

#include "model/records/LoadFile.h"
#include "model/records/RecordWriter.h"
#include "model/records/SafeFileWriter.h"
#include "platform/FileSystem.h"
#include "runtime/errors/Exceptions.h"
#include "runtime/helpers/NumberFunctions.h"
#include "runtime/helpers/RegionHooks.h"
#include "runtime/helpers/TextFunctions.h"
#include "runtime/system/ApplicationInfo.h"
#include "runtime/trace/CheckAssertion.h"
#include "runtime/trace/DumpSections.h"

Settings gSettings;

namespace {

using namespace SettingsLayout;

PrinterNameProvider printerNameProvider = [] {
    // The names lp and lpr take as the default printer.
    for (const char* variable : {"PRINTER", "LPDEST"})
        if (const char* name = getenv(variable); name && *name)
            return std::string(name);
    return std::string();
};

bool IsDirectory(const std::string& path)
{
    // stat follows symbolic links, so a link to a folder counts as one. A path that cannot be
    // examined counts as no folder.
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// "~/Race Meetings/" when it exists, else "~/Race Data/" (with whether it is the latter).
std::string DefaultDataFolder(bool& isRaceData)
{
    std::string home = HomeDirectory();
    if (home.back() != '/')
        home += '/';
    // True also when neither folder exists, which lets Load create "Race Data" on a first run.
    isRaceData = !IsDirectory(home + "Race Meetings");
    return home + (isRaceData ? "Race Data/" : "Race Meetings/");
}

std::string DefaultWebFolder()
{
    // The web folder lies under "Race Data" even when the data folder is "Race Meetings", and it
    // has no closing slash.
    std::string home = HomeDirectory();
    return home + (home.back() == '/' ? "" : "/") + "Race Data/Web";
}

// A folder as stored: a Windows one ("C:\Race Data\Web") is opened with its backslashes as slashes
// when that folder exists here, else the fallback; any other text is this machine's own path.
std::string LocalFolder(const char* stored, const std::string& fallback, bool endsInSlash)
{
    if (!IsWindowsPath(stored))
        return stored;
    std::string path = stored;
    std::replace(path.begin(), path.end(), '\\', '/');
    // File names are appended straight to the data folder, so "C:\Race Data" has to become
    // "C:/Race Data/". The web folder is resolved without this.
    if (endsInSlash && (path.empty() || path.back() != '/'))
        path += '/';
    return IsDirectory(path) ? path : fallback;
}

// A file name of at most 1024 characters, else VantrelException 23.
void CopyFileName(char* destination, const char* text)
{
    // Checked before the copy, so a refused name, null included, leaves the old setting in place.
    if (!text || strlen(text) > Settings::cMaxFileNameLength)
        throw VantrelException(MessageCode_FileNameTooLong);
    SafeStrCopy(destination, text, cTextSize);
}

}  // namespace

const char* GetRulesTypeName(int rulesType)
{
    // Indexed by rules type, so the order must follow the enum. A type added there without a name
    // here would leave a null entry.
    static const char* const cNames[RulesType_Count] = {"BRCA On-Road", "ROAR", "BRCA Off-Road", "BRCA RallyX"};
    if (!VANTREL_CHECK(rulesType >= 0) || !VANTREL_CHECK(rulesType < RulesType_Count))
        return "";
    return cNames[rulesType];
}

Settings::Settings() : loadedImage(cImageSize, 0)
{
    // The runtime's texts read the region of the settings in force. A program without a settings
    // record has only the default region, whose words they hold already.
    SetRegionProvider([] { return static_cast<int>(gSettings.GetRegion()); });
    SetDefaultDirectories();
    SafeStrCopy(printerName, printerNameProvider().c_str(), cTextSize);
    for (int i = 0; i < cLabelPresetCount; ++i)
        labelPresets[i] = LabelPreset::Default(i);
    // Starts as the identity: entry 5 holds 5.
    for (int i = 0; i < cTransponderMapSize; ++i)
        transponderToCarMap[i] = static_cast<uint8_t>(i);
    SafeStrCopy(tracks[0].name, "Club Track", Track::cNameSize);
}

void Settings::SetDefaultPrinterProvider(PrinterNameProvider provider)
{
    // The provider is called only by the constructor, so a new one affects just the Settings
    // objects built after this call.
    printerNameProvider = provider;
}

void Settings::SetDefaultDirectories()
{
    // Also sets usesDefaultDataFolder, which tells Load whether the folder is one to create.
    SafeStrCopy(dataDirectory, DefaultDataFolder(usesDefaultDataFolder).c_str(), cTextSize);
    SafeStrCopy(webOutputDirectory, DefaultWebFolder().c_str(), cTextSize);
    dataFolder = dataDirectory;
    webFolder = webOutputDirectory;
}

void Settings::ResolveStoredFolders()
{
    // Needed only to call DefaultDataFolder; usesDefaultDataFolder is deliberately not touched
    // here.
    bool isRaceData = false;
    dataFolder = LocalFolder(dataDirectory, DefaultDataFolder(isRaceData), true);
    webFolder = LocalFolder(webOutputDirectory, DefaultWebFolder(), false);
}

void Settings::Load()
{
    // The dump callback prints gSettings whichever object registers it, so other instances stay
    // out.
    if (this == &gSettings)
        RegisterDumpSection();
    // The result is ignored because the folder usually exists already. This comes before the file
    // is read, so it concerns the folder held until now, not one named in the file.
    if (usesDefaultDataFolder)
        mkdir(dataFolder.c_str(), 0777);
    std::string fileName = GetFileName();
    InputBytes contents;
    // A file that cannot be read whole (a folder, a read error, shorter than its size) loads nothing.
    if (!ReadWholeFile(fileName.c_str(), contents, cImageSize))
        throw FileLoadException(fileName.c_str(), FileKind_Settings);
    // Starting from the present settings means that fields beyond the end of a short file keep
    // their values. The throw above comes before this, so a failed read changes no field.
    std::vector<uint8_t> image = SaveImage();
    // A shorter, older file overwrites its prefix only.
    std::copy(contents.begin(), contents.end(), image.begin());
    LoadImage(std::move(image));
    // The opened folders are derived from the stored texts, so they must be worked out again after
    // the image is taken in.
    ResolveStoredFolders();
}

void Settings::RegisterDumpSection()
{
    SetDumpSection(DumpSection_Settings, [](FILE* file) { gSettings.Dump(file); });
}

void Settings::Save() const
{
    std::vector<uint8_t> image = SaveImage();
    // The callback holds the local image by reference, so it has to run before Save returns.
    SaveFile(GetFileName(), FileKind_Settings, [&image](RecordOutput* file) {
        RecordWriter(file, FileKind_Settings).Bytes(image.data(), image.size());
    });
}

std::string Settings::GetFileName()
{
    return ApplicationInfo::GetApplicationDirectory() + "Vantrel.ini";
}

std::string Settings::GetPersonalBestsFileName() const
{
    // Relies on dataFolder ending in a slash.
    return dataFolder + "PersonalBests.kpb";
}

void Settings::Dump(FILE* file) const
{
    if (!file)
        return;
    fprintf(file, "\n---- Settings ----\n\n");
    fprintf(file, "   AMB Type:         %i\n", lapCounterType);
    fprintf(file, "   AMB Port:         %i\n", lapCounterPort);
    fprintf(file, "   Heatboard Type:   %i\n", heatBoardType);
    fprintf(file, "   Heatboard Port:   %i\n", heatBoardPort);
    fprintf(file, "   Lights Type:      %i\n", lightsType);
    fprintf(file, "   Lights Port:      %i\n", lightsPort);
    fprintf(file, "   Printer:          %s\n", printerName);
    fprintf(file, "   Display Board:    %s\n", raceDisplayName);
    fprintf(file, "   Region:           %i\n", region);
    fprintf(file, "\n");
}

void Settings::SetLapCounterType(uint8_t type)
{
    lapCounterType = type;
    // Type 0 gives up the port as well. Going back to another type does not restore it; the port
    // has to be set again. The heat board and the lights follow the same rule.
    if (type == 0)
        lapCounterPort = cNoPort;
}

void Settings::SetHeatBoardType(uint8_t type)
{
    heatBoardType = type;
    if (type == 0)
        heatBoardPort = cNoPort;
}

void Settings::SetLightsType(uint8_t type)
{
    lightsType = type;
    if (type == 0)
        lightsPort = cNoPort;
}

void Settings::SetLapCounterIpAddress(const char* address)
{
    SafeStrCopy(lapCounterIpAddress, address, cIpAddressCopySize);
}

void Settings::SetPrinterName(const char* name)
{
    CopyFileName(printerName, name);
}

void Settings::SetRaceDisplayName(const char* name)
{
    CopyFileName(raceDisplayName, name);
}

void Settings::SetWebOutputDirectory(const char* directory)
{
    CopyFileName(webOutputDirectory, directory);
    // Kept in step with the stored text so that the change applies at once. The text is used as
    // given, without LocalFolder's translation of Windows paths.
    webFolder = webOutputDirectory;
}

void Settings::SetLabelPresetIndex(uint8_t index)
{
    if (VANTREL_CHECK(index < cLabelPresetCount))
        labelPresetIndex = index;
}

LabelPreset& Settings::GetLabelPreset(int index)
{
    // A reference has to refer to something, so a bad index yields the first preset, and edits
    // made through it land there.
    if (!VANTREL_CHECK(index >= 0 && index < cLabelPresetCount))
        return labelPresets[0];
    return labelPresets[index];
}

bool Settings::IsRaceWarningOn(int minutes) const
{
    // The voices switch overrides the single warnings. With it on, minute 0 is always announced,
    // and a minute without a setting, such as 3, never is.
    if (!startFinishVoicesOn)
        return false;
    switch (minutes) {
    case 0:
        return true;
    case 1:
        return raceWarning01Mins;
    case 2:
        return raceWarning02Mins;
    case 5:
        return raceWarning05Mins;
    case 10:
        return raceWarning10Mins;
    default:
        return false;
    }
}

void Settings::SetStaggeredStartGap(const char* text)
{
    int32_t hundredths = 0;
    try {
        // Two decimals are kept as a whole number of hundredths, so "1.50" becomes 150.
        hundredths = ParseFixed(text, 2);
    } catch (const InvalidValueException&) {
        hundredths = -1;  // beyond 32 bits: refused below with the stagger's own words
    }
    if (hundredths < cMinStaggeredStartGap || hundredths > cMaxStaggeredStartGap)
        throw InvalidValueException("stagger time", text ? text : "");
    staggeredStartGap = hundredths;
}

void Settings::SetPracticeMinRunGap(int32_t seconds)
{
    // The wide signed parameter lets bad values be seen before narrowing: 65536 would otherwise be
    // stored as 0.
    if (seconds < 0 || seconds > UINT16_MAX)
        throw InvalidTimeException(seconds);
    practiceMinRunGap = static_cast<uint16_t>(seconds);
}

void Settings::SetRegion(int newRegion)
{
    // Checked as an int, since 256 narrowed to a byte would pass as region 0.
    if (newRegion < 0 || newRegion >= cRegionCount)
        throw InvalidValueException("region", newRegion);
    region = static_cast<uint8_t>(newRegion);
}

void Settings::SetDefaultRulesType(uint8_t type)
{
    if (VANTREL_CHECK(type < RulesType_Count))
        defaultRulesType = type;
}

uint8_t& Settings::GetDoNotShowAgainFlag(int box)
{
    // The caller gets a reference it may write through, so a bad box number throws instead of
    // yielding some other flag.
    if (!CheckAssertion(box >= 0 && box < eDoNotShowAgainBox_Count, "boxNo < eDoNotShowAgainBox_Count", __FILE__,
                        __LINE__))
        throw VantrelException(MessageCode_InternalError);
    return doNotShowAgainFlags[box];
}

void Settings::GetHandoutTransponders(std::vector<TrMap>& out) const
{
    // Transponder 0 marks a free entry. The others are appended; out is not cleared first.
    for (const HandoutEntry& entry : handouts)
        if (entry.transponder != 0)
            out.push_back({entry.transponder, entry.car});
}

void Settings::SetHandoutTransponders(const std::vector<TrMap>& list)
{
    for (HandoutEntry& entry : handouts)
        entry = HandoutEntry();
    // Entries that fit are stored before the exception is raised, so after a throw the list holds
    // the first cHandoutCount of them.
    size_t stored = list.size() < cHandoutCount ? list.size() : cHandoutCount;
    for (size_t i = 0; i < stored; ++i)
        handouts[i] = {list[i].transponder, list[i].car};
    if (list.size() > stored)
        throw VantrelException(MessageCode_TransponderStoreFull);
}

void Settings::AddHandoutTranspondersToMap(const std::function<void(uint32_t, uint8_t)>& add) const
{
    // Unlike GetHandoutTransponders, this also skips transponders that have no car yet, as they
    // have nothing to map to.
    for (const HandoutEntry& entry : handouts)
        if (entry.transponder != 0 && entry.car != cNoCar)
            add(entry.transponder, entry.car);
}

bool Settings::IsCrystalBlocked(uint8_t crystal) const
{
    // A number past the array counts as not blocked and fails no check, whereas
    // ToggleBlockedCrystal does check it.
    return crystal < cCrystalTableEntryCntMax && blockedCrystals[crystal] != 0;
}

void Settings::GetBlockedCrystals(std::vector<uint8_t>& out) const
{
    // The numbers are appended in ascending order.
    for (int i = 0; i < cCrystalTableEntryCntMax; ++i)
        if (blockedCrystals[i])
            out.push_back(static_cast<uint8_t>(i));
}

void Settings::ToggleBlockedCrystal(uint8_t crystal)
{
    if (VANTREL_CHECK(crystal < cCrystalTableEntryCntMax))
        blockedCrystals[crystal] = !blockedCrystals[crystal];
}

void Settings::ClearBlockedCrystals()
{
    memset(blockedCrystals, 0, sizeof blockedCrystals);
}

Track Settings::GetTrack(int trackIdx) const
{
    // The result is a copy, so edits take effect only through SetTrack. A bad index gives a
    // default Track.
    if (!CheckAssertion(trackIdx >= 0 && trackIdx < cMaxNoOfTracks, "trackIdx < cMaxNoOfTracks", __FILE__, __LINE__))
        return Track();
    return tracks[trackIdx];
}

void Settings::SetTrack(int trackIdx, const Track& track)
{
    if (!CheckAssertion(trackIdx >= 0 && trackIdx < cMaxNoOfTracks, "trackIdx < cMaxNoOfTracks", __FILE__, __LINE__))
        return;
    tracks[trackIdx] = track;
    // The caller's name may fill its whole array, so the stored copy is terminated here for later
    // readers.
    tracks[trackIdx].name[Track::cNameSize - 1] = '\0';
}
