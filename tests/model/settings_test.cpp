/*
 * GoogleTest cases pin down how Settings stores itself in its fixed-size file and how it defends
 * itself against bad input. Most file tests take the same path: the fixture saves a default
 * Settings, patches chosen bytes of that image, writes it back and loads it into another object,
 * whose getters show what was kept, repaired or defaulted. Other tests drive the setters directly,
 * force a failing save in a child process, or read the dump section written for gSettings. Byte
 * offsets are written out as literals, so moving a stored field breaks these tests even when
 * saving and loading still agree with each other.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "model/settings/Settings.h"
#include "runtime/errors/Exceptions.h"
#include "runtime/trace/CheckAssertion.h"
#include "runtime/trace/DumpSections.h"
#include "support/DumpAllowance.h"
#include "support/FileSizeLimit.h"
#include "support/TempHome.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Zero-fills or cuts the text to exactly size bytes. A 30-character label name with size 31
// therefore also checks its terminator, while size 1 compares just the first character.
Bytes TextBytes(const std::string& text, size_t size)
{
    Bytes bytes(text.begin(), text.end());
    bytes.resize(size, 0);
    return bytes;
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Building a std::string lets EXPECT_EQ compare the characters and print them on a mismatch.
std::string Text(const VantrelException& e)
{
    return e.GetText();
}

class SettingsTest : public ::testing::Test {
protected:
    // The provider is set through a static function and so reaches Settings objects created later,
    // including the one inside DefaultImageWith. A fixed answer keeps the saved bytes independent
    // of the printers on the machine running the tests.
    void SetUp() override { Settings::SetDefaultPrinterProvider([] { return std::string(); }); }

    // A file that cannot be opened gives an empty vector rather than an error, so callers that
    // index the result rely on an earlier Save or WriteFile.
    Bytes FileBytes() const
    {
        std::ifstream in(Settings::GetFileName(), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    // Opening for output truncates, so a shorter image leaves no tail of the old file behind. The
    // stream closes on return, which puts the bytes in the file before the caller's Load.
    void WriteFile(const Bytes& bytes) const
    {
        std::ofstream out(Settings::GetFileName(), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // The default image with some bytes replaced.
    Bytes DefaultImageWith(const std::vector<std::pair<size_t, uint8_t>>& changes) const
    {
        // Starts from a new Settings on each call and overwrites the settings file, so patches
        // from one case never leak into the next. The caller must still pass the result to
        // WriteFile, and offsets must lie inside the image because they are not checked.
        Settings().Save();
        Bytes image = FileBytes();
        for (auto [offset, value] : changes)
            image[offset] = value;
        return image;
    }

    // GoogleTest builds a new fixture for each test, so each test has its own TempHome. Path()
    // ends with a slash, as the expected folder names are appended to it directly.
    TempHome home;
};

TEST_F(SettingsTest, DefaultImageHasEveryFieldAtItsOffset)
{
    Settings settings;
    settings.Save();
    Bytes image = FileBytes();
    // The last case below starts at 0x89B6 (35254) and has 14 bytes, so it ends exactly at 35268.
    // The assertion also protects the iterator arithmetic in the loop.
    ASSERT_EQ(image.size(), 35268u);
    const Bytes custom1 = TextBytes("Custom 1                      ", 31);
    struct Case {
        size_t offset;
        Bytes bytes;
    };
    // Numbers are stored low byte first. A label preset takes 46 bytes: a 31-byte name, then rows,
    // columns and the sizes, so 0xDF 0x03 is 991 and 0x54 0x01 is 340, the 99x34 mm of the name in
    // tenths. Ten presets run from 0x072C to 0x08F8, and ten import profiles of 2594 bytes from
    // 0x1C4C to 0x81A0. The transponder map starts at 0x8207 with each entry equal to its index,
    // hence 98, 99 at 0x8269. Tracks take 52 bytes each: a 51-byte name and a flag.
    for (const Case& c : std::vector<Case>{
             {0x0000, {0}},
             {0x0001, TextBytes(home.Path() + "Race Data/", 1)},
             {0x0724, {1, 1, 1, 0, 1, 1, 1, 0}},
             {0x072C, Concat({TextBytes("Avery 8162. 16 labels, 99x34mm", 31),
                              {8, 2, 0, 0xDF, 0x03, 0x54, 0x01, 50, 0, 130, 0, 25, 0, 0, 0}})},
             {0x072C + 46, Concat({TextBytes("Avery 8163. 14 labels, 99x38mm", 31),
                                   {7, 2, 0, 0xDF, 0x03, 0x7D, 0x01, 50, 0, 155, 0, 25, 0, 0, 0}})},
             {0x072C + 92, Concat({TextBytes("Avery 8173. 10 labels, 99x57mm", 31),
                                   {5, 2, 0, 0xDF, 0x03, 0x3A, 0x02, 50, 0, 65, 0, 25, 0, 0, 0}})},
             {0x072C + 138, Concat({custom1, {8, 2, 0, 0xDF, 0x03, 0x54, 0x01, 50, 0, 130, 0, 25, 0, 0, 0}})},
             {0x072C + 9 * 46, TextBytes("Custom 7                      ", 31)},
             {0x08F8, {2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
             {0x0C1C, {0, 0}},
             {0x101E, {0, 0, 1, 1, 1, 0, 0, 0, 0, 0xFF, 0, 1, 1, 0, 0xFF, 0, 1, 0}},
             {0x1430, {1, 1, 1, 0}},
             {0x1834, {5, 0, 0, 0, 0x2C, 0x01, 0, 0, 0, 0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0}},
             {0x1848, TextBytes(home.Path() + "Race Data/Web", home.Path().size() + 14)},
             {0x1C49, {0, 50, 0}},
             // Import profile 0: quotes, commas, 15 columns, the first "Name".
             {0x1C4C, Concat({{'"', ',', ',', 15, 2}, TextBytes("Name", 80), {3}, TextBytes("BRCA Number", 80)})},
             {0x1C4C + 4 + 14 * 81, Concat({{1}, TextBytes("Entry Desc", 80), {0}})},
             {0x1C4C + 4 + 30 * 81, Concat({TextBytes("", 20), TextBytes("entry", 20), TextBytes("reserve", 20),
                                            TextBytes("update", 20), TextBytes("", 20)})},
             {0x1C4C + 2594, {0, 0, 0, 0, 0}},
             {0x81A0, TextBytes("", 100)},
             {0x8204, {0, 0, 0, 0, 1, 2, 3}},
             {0x8269, {98, 99, 0}},
             {0x836A, Concat({{0}, TextBytes("Club Track", 51), {1}, TextBytes("", 51), {1}})},
             {0x836B + 29 * 52, Concat({TextBytes("", 51), {1}, TextBytes("", 51)})},
             {0x89B6, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 120, 0, 0, 0}},
         }) {
        // Must stop the test rather than just record a failure, since the next statement would
        // otherwise build iterators past the end of the image.
        ASSERT_LE(c.offset + c.bytes.size(), image.size());
        EXPECT_EQ(Bytes(image.begin() + c.offset, image.begin() + c.offset + c.bytes.size()), c.bytes)
            << "at 0x" << std::hex << c.offset;
    }
}

// Many values sit at the edge of their range, such as preset 9, flag 99, crystal 254, track 29 and
// car 255, so a field stored too narrow or an array stored one entry short shows up as a
// difference after loading.
TEST_F(SettingsTest, SetSaveLoadRoundTrip)
{
    Settings settings;
    // The type is set before the port because changing the type can change the port: type 0 puts
    // it to 255.
    settings.SetLapCounterType(3);
    settings.SetLapCounterPort(5);
    settings.SetLapCounterIpAddress("192.168.1.20");
    settings.SetPrinterName("Office Laser");
    settings.SetRaceDisplayName("HDMI-2");
    settings.SetWebOutputDirectory("/srv/www/results");
    settings.SetHeatBoardType(2);
    settings.SetHeatBoardPort(3);
    settings.SetRegion(2);
    settings.SetStaggeredStartGap("2.5");
    settings.SetPracticeMinRunGap(65535);
    settings.SetPracticeBestRun(-1);
    settings.SetPrinterLeftMargin(-7);
    settings.SetPrintNoLapTimes(0xBEEF);
    settings.SetDefaultRulesType(RulesType_BRCARallyX);
    settings.SetLabelPresetIndex(9);
    // GetLabelPreset returns a reference into the settings, so this edits the stored preset. It is
    // read back through GetCurrentLabelPreset, which proves the selected index 9 survived as well.
    settings.GetLabelPreset(9).SetWidth(1234);
    settings.GetDoNotShowAgainFlag(99) = 1;
    settings.ToggleBlockedCrystal(254);
    // The second transponder has its top bit set, which would expose a signed or shortened 32-bit
    // field.
    settings.SetHandoutTransponders({{1234567, 3}, {0xFFFFFFF0, 255}});
    Track track;
    strcpy(track.name, "Hilltop");
    track.countFinalsForPBs = 0;
    settings.SetTrack(29, track);
    Settings::TransponderToCarMap map{};
    map[0] = 255;
    map[99] = 42;
    settings.SetTransponderToCarMap(map);
    // Uses profile 3 because Load puts profile 0 back to its built-in content, which would discard
    // the added field.
    settings.GetCSVProfileDatabase().GetProfile(3).AddField(4, "Member");
    settings.Save();

    Settings loaded;
    loaded.Load();
    EXPECT_EQ(loaded.GetLapCounterType(), 3);
    EXPECT_EQ(loaded.GetLapCounterPort(), 5);
    EXPECT_STREQ(loaded.GetLapCounterIpAddress(), "192.168.1.20");
    EXPECT_STREQ(loaded.GetPrinterName(), "Office Laser");
    EXPECT_STREQ(loaded.GetRaceDisplayName(), "HDMI-2");
    EXPECT_STREQ(loaded.GetWebOutputDirectory(), "/srv/www/results");
    EXPECT_EQ(loaded.GetHeatBoardType(), 2);
    EXPECT_EQ(loaded.GetHeatBoardPort(), 3);
    EXPECT_EQ(loaded.GetRegion(), 2);
    // The text "2.5" is in seconds and is held in hundredths, 250; the Ms getter multiplies that
    // by ten.
    EXPECT_EQ(loaded.GetStaggeredStartGap(), 250);
    EXPECT_EQ(loaded.GetStaggeredStartGapMs(), 2500);
    EXPECT_EQ(loaded.GetPracticeMinRunGap(), 65535);
    EXPECT_EQ(loaded.GetPracticeBestRun(), -1);
    EXPECT_EQ(loaded.GetPrinterLeftMargin(), -7);
    EXPECT_EQ(loaded.GetPrintNoLapTimes(), 0xBEEF);
    EXPECT_EQ(loaded.GetDefaultRulesType(), RulesType_BRCARallyX);
    EXPECT_EQ(loaded.GetCurrentLabelPreset().GetWidth(), 1234);
    EXPECT_EQ(loaded.GetDoNotShowAgainFlag(99), 1);
    EXPECT_TRUE(loaded.IsCrystalBlocked(254));
    std::vector<TrMap> handouts;
    loaded.GetHandoutTransponders(handouts);
    ASSERT_EQ(handouts.size(), 2u);
    EXPECT_EQ(handouts[1].transponder, 0xFFFFFFF0u);
    EXPECT_EQ(handouts[1].car, 255);
    EXPECT_STREQ(loaded.GetTrack(29).name, "Hilltop");
    EXPECT_EQ(loaded.GetTrack(29).countFinalsForPBs, 0);
    EXPECT_EQ(loaded.GetTransponderToCarMap(), map);
    // The field was added as "Member"; finding it as "member" shows that titles match regardless
    // of case.
    EXPECT_EQ(loaded.GetCSVProfileDatabase().GetProfile(3).GetFieldType("member"), 4);
    EXPECT_EQ(loaded.GetPersonalBestsFileName(), home.Path() + "Race Data/PersonalBests.kpb");
}

TEST_F(SettingsTest, ShortFileLoadsItsPrefixOnly)
{
    Bytes prefix = DefaultImageWith({});
    // One hundred bytes cover the start of the data folder at offset 1, but end long before the
    // decoder type at 0x08F8 and the region at 0x183C.
    prefix.resize(100);
    std::string folder = home.Path() + "club/";
    std::copy(folder.begin(), folder.end() + 1, prefix.begin() + 1);
    WriteFile(prefix);

    Settings settings;
    // A value that differs from the default shows that Load leaves fields beyond the end of the
    // file as they were in the object, instead of resetting them.
    settings.SetRegion(1);
    settings.Load();
    EXPECT_EQ(std::string(settings.GetDataDirectory()), folder);
    EXPECT_EQ(settings.GetRegion(), 1);
    // The numbering mark at 0x08F9 is also beyond the end. Its absence must not be taken for the
    // older numbering, which would turn type 2 into 1.
    EXPECT_EQ(settings.GetLapCounterType(), 2);
    EXPECT_STREQ(settings.GetTrack(0).name, "Club Track");
}

TEST_F(SettingsTest, LoadRepairsOlderFiles)
{
    struct Case {
        const char* what;
        std::vector<std::pair<size_t, uint8_t>> changes;
        uint8_t lapCounterType, heatBoardPort, lightsPort;
    };
    // The byte at 0x08F9 marks the decoder numbering: 0 means the older one, so a stored 2 becomes
    // 1, and 1 means the type is taken as it stands. For the heat board and the lights, a type of
    // 0 forces the port to 255, meaning no port, whatever the file holds.
    for (const Case& c : std::vector<Case>{
             {"older numbering: type 2 was System 20", {{0x08F8, 2}, {0x08F9, 0}}, 1, 255, 255},
             {"current numbering keeps AMBrc", {{0x08F8, 2}, {0x08F9, 1}}, 2, 255, 255},
             {"no heat board, no port", {{0x1026, 0}, {0x1027, 2}}, 2, 255, 255},
             {"heat board keeps its port", {{0x1026, 1}, {0x1027, 2}}, 2, 2, 255},
             {"no lights, no port", {{0x102B, 0}, {0x102C, 1}}, 2, 255, 255},
         }) {
        WriteFile(DefaultImageWith(c.changes));
        Settings settings;
        settings.Load();
        EXPECT_EQ(settings.GetLapCounterType(), c.lapCounterType) << c.what;
        EXPECT_EQ(settings.GetHeatBoardPort(), c.heatBoardPort) << c.what;
        EXPECT_EQ(settings.GetLightsPort(), c.lightsPort) << c.what;
        settings.Save();
        // Saving must write the current mark along with the converted type. With the old mark
        // still in place, the next Load would convert the type a second time.
        EXPECT_EQ(FileBytes()[0x08F9], 1) << c.what;
    }
}

// Profile 0 is built in: the added field is saved, yet loading into the very same object removes
// it and restores the default titles. GetFieldType gives 0 for a title the profile does not have.
TEST_F(SettingsTest, LoadResetsImportProfileZero)
{
    Settings settings;
    settings.GetCSVProfileDatabase().GetProfile(0).AddField(4, "Extra");
    settings.Save();
    settings.Load();
    EXPECT_EQ(settings.GetCSVProfileDatabase().GetProfile(0).GetFieldType("Extra"), 0);
    EXPECT_EQ(settings.GetCSVProfileDatabase().GetProfile(0).GetFieldType("club number"), 4);
}

// Values that later select or count entries are put back to their defaults.
TEST_F(SettingsTest, OutOfRangeValuesFromTheFileTakeTheirDefaults)
{
    // Most replacements are the first value outside the accepted range: region 3 where 0 to 2 are
    // valid, rules type 4, 31 fields where 30 fit, car 100 where 99 is the highest. Such values
    // would later index arrays or drive loops, so Load has to catch them before any getter is
    // used.
    WriteFile(DefaultImageWith({{0x183C, 3},                     // region
                                {0x072B, 10},                    // label preset
                                {0x072C + 31, 0},                // preset 0 rows
                                {0x072C + 32, 5},                // preset 0 columns
                                {0x1C49, 4},                     // rules type
                                {0x1C4C + 2594 + 3, 31},         // profile 1 field count
                                {0x8207 + 7, 100},               // System 20 map entry
                                {0x08FC + 4, 100},               // hand-out car
                                {0x08FC, 1},                     // (its transponder, so it is used)
                                {0x0724, 6},                     // decoder port
                                {0x08F8, 4},                     // decoder type
                                {0x1026, 1}, {0x1027, 4},        // heat-board port
                                {0x102B, 2},                     // lights type
                                {0x1029, 3},                     // graph type
                                {0x1840, 0xFF}, {0x1841, 0xFF},  // stagger gap 65535
                                {0x1C4C + 2594 + 4 + 79, 'x'}}));  // profile 1's first title unterminated
    Settings settings;
    settings.Load();
    EXPECT_EQ(settings.GetRegion(), 0);
    EXPECT_EQ(settings.GetLabelPresetIndex(), 0);
    EXPECT_EQ(settings.GetCurrentLabelPreset().GetRows(), 8);
    EXPECT_EQ(settings.GetCurrentLabelPreset().GetColumns(), 2);
    EXPECT_EQ(settings.GetDefaultRulesType(), 0);
    EXPECT_EQ(settings.GetCSVProfileDatabase().GetProfile(1).GetFieldCount(), 0);
    // A bad map entry returns to its own index, 7, and not to the 255 that stands for no car.
    EXPECT_EQ(settings.GetTransponderToCarMap()[7], 7);
    std::vector<TrMap> handouts;
    settings.GetHandoutTransponders(handouts);
    ASSERT_EQ(handouts.size(), 1u);
    // The hand-out entry itself is kept because its transponder is set; its car alone is replaced,
    // by 255.
    EXPECT_EQ(handouts[0].car, 255);
    EXPECT_EQ(settings.GetLapCounterPort(), 1);
    EXPECT_EQ(settings.GetLapCounterType(), 2);
    // The board type 1 is valid, so the port goes to 255 here because 4 is out of range, not
    // because there is no board.
    EXPECT_EQ(settings.GetHeatBoardPort(), 255);
    EXPECT_EQ(settings.GetLightsType(), 0);
    EXPECT_EQ(settings.GetQualGraphType(), 1);
    EXPECT_EQ(settings.GetStaggeredStartGap(), 100);
}

// Load is more lenient than SetStaggeredStartGap, which refuses anything under 0.75 seconds. Here
// 50, 0 and -20 are kept as stored, and just values above 1000 hundredths fall back to 100.
TEST_F(SettingsTest, AStaggerGapFromTheFileIsReadAsStoredUnlessItIsTooLong)
{
    struct Case {
        int32_t inFile;
        int32_t loaded;
    };
    for (const Case& c : std::vector<Case>{{50, 50}, {0, 0}, {-20, -20}, {75, 75}, {1000, 1000}, {1001, 100},
                                           {0x7FFFFFFF, 100}}) {
        std::vector<std::pair<size_t, uint8_t>> gap;
        // Splits the value into four bytes, low byte first: 1001 is 0x3E9, so 0xE9 goes to 0x1840
        // and 0x03 to 0x1841. Converting to unsigned first makes -20 the pattern 0xFFFFFFEC and
        // keeps the shift free of sign bits.
        for (size_t byte = 0; byte < 4; ++byte)
            gap.push_back({0x1840 + byte, static_cast<uint8_t>(static_cast<uint32_t>(c.inFile) >> (8 * byte))});
        WriteFile(DefaultImageWith(gap));
        Settings settings;
        settings.Load();
        EXPECT_EQ(settings.GetStaggeredStartGap(), c.loaded) << c.inFile;
    }
}

TEST_F(SettingsTest, RandomFileLoadsIntoUsableSettings)
{
    // A fixed seed makes mt19937 produce the same noise on each run, so a failure can be repeated.
    std::mt19937 random(20261218);
    for (int round = 0; round < 5; ++round) {
        // Full length, so no field keeps its default merely because the file ended before it.
        Bytes noise(35268);
        for (uint8_t& byte : noise)
            byte = static_cast<uint8_t>(random());
        WriteFile(noise);
        Settings settings;
        settings.Load();
        // The noise need not contain a zero where a text ends, so Load itself must terminate these
        // buffers. Otherwise strlen would run on into the neighbouring fields.
        for (const char* text : {settings.GetDataDirectory(), settings.GetPrinterName(), settings.GetHeatBoardName(),
                                 settings.GetRaceDisplayName(), settings.GetWebOutputDirectory()})
            EXPECT_LT(strlen(text), 1025u);
        EXPECT_LT(strlen(settings.GetLapCounterIpAddress()), 51u);
        EXPECT_LT(settings.GetRegion(), 3);
        EXPECT_LT(settings.GetLabelPresetIndex(), 10);
        for (int i = 0; i < Settings::cLabelPresetCount; ++i) {
            const LabelPreset& preset = settings.GetLabelPreset(i);
            EXPECT_LT(strlen(preset.GetName()), 31u);
            EXPECT_TRUE(preset.GetRows() >= 1 && preset.GetRows() <= 20) << i;
            EXPECT_TRUE(preset.GetColumns() >= 1 && preset.GetColumns() <= 4) << i;
            // The lower limits are the ones the setters enforce: they refuse a width of 759 and a
            // height of 199.
            EXPECT_GE(preset.GetWidth(), 760);
            EXPECT_GE(preset.GetHeight(), 200);
        }
        // GetRulesTypeName gives an empty text for a type outside its range, so any other text
        // proves that the loaded type is valid.
        EXPECT_STRNE(GetRulesTypeName(settings.GetDefaultRulesType()), "");
        for (int i = 0; i < 30; ++i)
            EXPECT_LT(strlen(settings.GetTrack(i).name), 51u);
        for (int i = 0; i < 10; ++i) {
            CSVProfile& profile = settings.GetCSVProfileDatabase().GetProfile(i);
            EXPECT_LE(profile.GetFieldCount(), 30);
            // The results are ignored because random titles make them unpredictable. The calls
            // matter for walking the loaded counts and texts, where a bad value would read out of
            // bounds.
            profile.GetFieldType("Name");
            profile.GetEntryType("entry");
        }
        for (uint8_t car : settings.GetTransponderToCarMap())
            EXPECT_TRUE(car < 100 || car == 255);
        std::vector<uint8_t> blocked;
        settings.GetBlockedCrystals(blocked);
        std::vector<TrMap> handouts;
        settings.GetHandoutTransponders(handouts);
        // The map itself may hold 255 for no car, but the callback must be given real car numbers
        // below 100.
        settings.AddHandoutTranspondersToMap([](uint32_t, uint8_t car) { EXPECT_LT(car, 100); });
        for (int minutes : {0, 1, 2, 5, 10})
            settings.IsRaceWarningOn(minutes);
        // There is no lower limit to check, as negative gaps from the file are kept.
        EXPECT_LE(settings.GetStaggeredStartGap(), 1000);
        settings.GetDoNotShowAgainFlag(0);
        settings.GetPersonalBestsFileName();
        char dump[4096];
        // The stream writes into the fixed buffer and cannot go past its size, so a long dump
        // fails to write instead of overrunning the array.
        FILE* out = fmemopen(dump, sizeof dump, "w");
        settings.Dump(out);
        fclose(out);
        settings.Save();
    }
}

TEST_F(SettingsTest, UnreadableFileRaisesAndKeepsTheDefaults)
{
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
    };
    // Opening a pipe for reading normally blocks until a writer appears, and none does here. Load
    // therefore has to turn it down without waiting, or the test would hang.
    for (const Case& c : std::vector<Case>{
             {"missing", [](const std::string&) {}},
             {"a folder", [](const std::string& path) { std::filesystem::create_directory(path); }},
             {"a pipe", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
         }) {
        // Clears what the previous case made, an empty folder for instance, so that mkfifo and
        // create_directory find the name free. Removing a missing file is not an error.
        std::filesystem::remove(Settings::GetFileName());
        c.make(Settings::GetFileName());
        Settings settings;
        settings.SetRegion(1);
        try {
            settings.Load();
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const FileLoadException& e) {
            EXPECT_EQ(e.GetFileKind(), FileKind_Settings) << c.name;
            EXPECT_EQ(std::string(e.GetFileName()), Settings::GetFileName()) << c.name;
        }
        // The region was set before the failed Load, so finding it unchanged shows that the object
        // was not partly overwritten or reset.
        EXPECT_EQ(settings.GetRegion(), 1) << c.name;
        // The data folder has to exist even though no settings could be read.
        EXPECT_TRUE(std::filesystem::is_directory(home.Path() + "Race Data")) << c.name;
    }
}

// A file from the club's Windows PC names its folders by drive letter: they are used when they exist
// here, else the Linux defaults, and the file keeps their bytes until another folder is set.
TEST_F(SettingsTest, WindowsFoldersResolveToExistingOnesOrTheDefaults)
{
    const std::string dataFolder = "C:\\Race Meetings\\";
    const std::string webFolder = "C:\\Race Data\\Web";
    Bytes image = DefaultImageWith({});
    std::copy(dataFolder.begin(), dataFolder.end() + 1, image.begin() + 0x0001);
    std::copy(webFolder.begin(), webFolder.end() + 1, image.begin() + 0x1848);
    WriteFile(image);

    Settings settings;
    settings.Load();
    EXPECT_EQ(std::string(settings.GetDataDirectory()), home.Path() + "Race Data/");
    EXPECT_EQ(std::string(settings.GetWebOutputDirectory()), home.Path() + "Race Data/Web");
    EXPECT_EQ(settings.GetPersonalBestsFileName(), home.Path() + "Race Data/PersonalBests.kpb");
    settings.Save();
    // Compares the whole file: the getters report the Linux folders, yet Save writes back the
    // original drive-letter bytes, so the file still works on the PC it came from.
    EXPECT_EQ(FileBytes(), image);

    // Folders of those names where the program runs are taken as they are.
    std::filesystem::create_directories(home.Path() + "C:/Race Meetings");
    std::filesystem::create_directories(home.Path() + "C:/Race Data/Web");
    // The current directory belongs to the whole process, so it is put back before the checks,
    // where a failure could not leave later tests in the wrong place.
    std::string previous = std::filesystem::current_path();
    std::filesystem::current_path(home.Path());
    Settings beside;
    beside.Load();
    std::filesystem::current_path(previous);
    // "C:/Race Meetings/" is a relative path on Linux. It is checked after the old directory is
    // restored, so the choice of folder must have been made during Load and not in the getter.
    EXPECT_STREQ(beside.GetDataDirectory(), "C:/Race Meetings/");
    EXPECT_STREQ(beside.GetWebOutputDirectory(), "C:/Race Data/Web");

    settings.SetWebOutputDirectory((home.Path() + "web").c_str());
    EXPECT_EQ(std::string(settings.GetWebOutputDirectory()), home.Path() + "web");
    settings.Save();
    Bytes saved = FileBytes();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&saved[0x1848])), home.Path() + "web");
    // Setting the web folder replaces its own stored text alone; the data folder keeps its Windows
    // bytes.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&saved[0x0001])), dataFolder);
}

// The save runs in a child whose file-size limit is below the settings' size (SIGXFSZ ignored, so
// the write fails with EFBIG): even as root this is a full disk.
TEST_F(SettingsTest, SaveOntoAFullDiskRaisesAndKeepsTheOldFile)
{
    Settings settings;
    settings.SetRegion(2);
    settings.Save();
    const Bytes before = FileBytes();

    // The limit of 4096 bytes is far below the 35268 the file needs. The lambda's return value
    // becomes the child's exit code, and the child's change of region does not reach the parent's
    // object.
    int status = StatusUnderFileSizeLimit(4096, [&] {
        settings.SetRegion(0);
        try {
            settings.Save();
        } catch (const FileSaveException& e) {
            return e.GetFileKind() == FileKind_Settings ? 0 : 2;
        }
        return 1;
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no exception, 2: wrong file kind";
    // Byte equality shows that the failed save neither truncated nor partly rewrote the file
    // holding region 2.
    EXPECT_EQ(FileBytes(), before);
    // Looks for an abandoned temporary file, which would use up yet more of a disk that is already
    // full.
    for (const auto& entry : std::filesystem::directory_iterator(home.Path()))
        EXPECT_EQ(entry.path().filename().string().find("Vantrel.ini.tmp"), std::string::npos)
            << "left behind: " << entry.path();
}

TEST_F(SettingsTest, RefusedValuesRaiseTheirTextsAndChangeNothing)
{
    Settings settings;
    // A name of 1025 characters leaves no room for its terminator, as stored names stay below that
    // length.
    const std::string longName(1025, 'n');
    struct Case {
        const char* what;
        std::function<void()> change;
        std::string text;
    };
    // Messages echo the refused value in the user's units. Label sizes are held in tenths of a
    // millimetre, so 759 is reported as 75 and 199 as 19, and 65536 seconds read 18h12m16s. The
    // gap 42949673.26 is 4294967326 hundredths, more than 32 bits hold, and must be refused with
    // the text as typed. A null web folder gets the same message as a name that is too long.
    for (const Case& c : std::vector<Case>{
             {"region", [&] { settings.SetRegion(3); }, "3 is not a valid region."},
             {"stagger low", [&] { settings.SetStaggeredStartGap("0.74"); }, "0.74 is not a valid stagger time."},
             {"stagger high", [&] { settings.SetStaggeredStartGap("10.01"); }, "10.01 is not a valid stagger time."},
             {"stagger beyond 32 bits", [&] { settings.SetStaggeredStartGap("42949673.26"); },
              "42949673.26 is not a valid stagger time."},
             {"printer", [&] { settings.SetPrinterName(longName.c_str()); }, "Please choose a smaller file name."},
             {"web", [&] { settings.SetWebOutputDirectory(nullptr); }, "Please choose a smaller file name."},
             {"display", [&] { settings.SetRaceDisplayName(longName.c_str()); }, "Please choose a smaller file name."},
             {"run gap", [&] { settings.SetPracticeMinRunGap(65536); }, "18h12m16s is not a valid time."},
             {"label width", [&] { settings.GetLabelPreset(0).SetWidth(759); }, "75 is not a valid label width."},
             {"label height", [&] { settings.GetLabelPreset(0).SetHeight(199); }, "19 is not a valid label height."},
             {"columns", [&] { settings.GetLabelPreset(0).SetColumns(5); }, "5 is not a valid number of columns."},
             {"no columns", [&] { settings.GetLabelPreset(0).SetColumns(0); }, "0 is not a valid number of columns."},
             {"rows", [&] { settings.GetLabelPreset(0).SetRows(21); }, "21 is not a valid number of rows."},
             {"flag", [&] { settings.GetDoNotShowAgainFlag(100); },
              "An internal error occured. Save all data and restart Vantrel."},
         }) {
        try {
            c.change();
            ADD_FAILURE() << c.what << ": no exception";
        } catch (const VantrelException& e) {
            EXPECT_EQ(Text(e), c.text) << c.what;
        }
    }
    Settings defaults;
    settings.Save();
    // Both saves go to the same file, so the first image has to be read before the untouched
    // object overwrites it. Equal images show that no refused call left a trace in any saved
    // field.
    Bytes changed = FileBytes();
    defaults.Save();
    EXPECT_EQ(changed, FileBytes());
}

// Unlike the refusals above, this call has an effect before it throws: the first hundred entries
// are stored in order and the 101st is dropped. Taking i % 100 keeps the car numbers within 0 to
// 99.
TEST_F(SettingsTest, MoreThanAHundredHandoutsStoresTheFirstHundred)
{
    Settings settings;
    std::vector<TrMap> list;
    for (uint32_t i = 1; i <= 101; ++i)
        list.push_back({i, static_cast<uint8_t>(i % 100)});
    try {
        settings.SetHandoutTransponders(list);
        FAIL() << "no exception";
    } catch (const VantrelException& e) {
        EXPECT_EQ(e.GetType(), 38);
    }
    std::vector<TrMap> stored;
    settings.GetHandoutTransponders(stored);
    ASSERT_EQ(stored.size(), 100u);
    EXPECT_EQ(stored.back().transponder, 100u);
}

// These calls raise no exception for an index or value one past the end; they return without
// storing anything, and the getters answer with an empty name or false. GetDoNotShowAgainFlag
// differs, as it throws for a bad index.
TEST_F(SettingsTest, FailedChecksGiveUpWithoutWriting)
{
    Settings settings;
    settings.ToggleBlockedCrystal(255);
    Track track;
    strcpy(track.name, "Nowhere");
    settings.SetTrack(30, track);
    settings.SetDefaultRulesType(4);
    settings.SetLabelPresetIndex(10);
    EXPECT_STREQ(settings.GetTrack(30).name, "");
    EXPECT_STREQ(GetRulesTypeName(4), "");
    EXPECT_STREQ(GetRulesTypeName(-1), "");
    EXPECT_STREQ(GetRulesTypeName(1), "ROAR");
    EXPECT_FALSE(settings.IsCrystalBlocked(255));
    std::vector<uint8_t> blocked;
    settings.GetBlockedCrystals(blocked);
    EXPECT_TRUE(blocked.empty());
    EXPECT_EQ(settings.GetDefaultRulesType(), 0);
    EXPECT_EQ(settings.GetLabelPresetIndex(), 0);
}

TEST_F(SettingsTest, SettersWithSideRules)
{
    Settings settings;
    settings.SetStaggeredStartGap("0.75");
    EXPECT_EQ(settings.GetStaggeredStartGap(), 75);
    settings.SetLapCounterIpAddress("0123456789012345678901234567890123456789012345678901234");
    // The address has 55 characters and is cut to 49 without an exception, whereas printer,
    // display and folder names that are too long are refused.
    EXPECT_EQ(strlen(settings.GetLapCounterIpAddress()), 49u);
    settings.SetHeatBoardPort(1);
    settings.SetHeatBoardType(0);
    // Choosing type 0 clears the port that was just set, so callers must set the type first and
    // the port afterwards.
    EXPECT_EQ(settings.GetHeatBoardPort(), 255);
    settings.SetLapCounterType(0);
    EXPECT_EQ(settings.GetLapCounterPort(), 255);
    EXPECT_EQ(settings.GetTransponderPrintField(), 0);
    settings.ToggleBlockedCrystal(3);
    settings.ToggleBlockedCrystal(9);
    // A second toggle of crystal 3 unblocks it, which leaves 9 as the sole entry.
    settings.ToggleBlockedCrystal(3);
    std::vector<uint8_t> blocked;
    settings.GetBlockedCrystals(blocked);
    EXPECT_EQ(blocked, std::vector<uint8_t>{9});
}

TEST_F(SettingsTest, RaceWarningsNeedTheStartAndFinishAnnouncements)
{
    struct Case {
        bool startFinish, five;
        int minutes;
        bool on;
    };
    // The start and finish switch gates the timed warnings: five minutes needs both flags. Minute
    // 0 depends on that switch alone, and 3 has no warning of its own, so it stays off.
    for (const Case& c : std::vector<Case>{{true, true, 5, true},
                                           {false, true, 5, false},
                                           {true, false, 5, false},
                                           {true, false, 0, true},
                                           {true, true, 3, false}}) {
        Settings settings;
        settings.SetStartFinishVoicesOn(c.startFinish);
        settings.SetRaceWarning05Mins(c.five);
        EXPECT_EQ(settings.IsRaceWarningOn(c.minutes), c.on) << c.startFinish << c.five << c.minutes;
    }
}

TEST_F(SettingsTest, DumpSectionOfTheGlobalRecord)
{
    Settings::RegisterDumpSection();
    gSettings.SetLapCounterType(2);
    gSettings.SetRaceDisplayName("HDMI-1");
    char dump[1024] = {};
    FILE* out = fmemopen(dump, sizeof dump, "w");
    WriteDumpSection(DumpSection_Settings, out);
    // The text is buffered in the stream, so it must be closed before the array is read.
    fclose(out);
    // The first 44 characters are the heading, 21 long with its line breaks, and the 23 of the
    // type line. The lines between that and the display board are not compared, as gSettings may
    // hold values left by other tests.
    EXPECT_EQ(std::string(dump).substr(0, 44), "\n---- Settings ----\n\n   AMB Type:         2\n");
    EXPECT_NE(std::string(dump).find("   Display Board:    HDMI-1\n   Region:           0\n\n"), std::string::npos);
}

// The main window's forced dump, written beside the program, holds the global record's section
// right after the system information, and no stack trace.
TEST_F(SettingsTest, ForcedDumpHoldsTheSettingsSectionInItsPlace)
{
    DumpAllowance allowance;
    Settings::RegisterDumpSection();
    // Sets each field that the expected section prints, types before ports, because gSettings
    // outlives the test and may already have been changed.
    gSettings.SetLapCounterType(3);
    gSettings.SetLapCounterPort(5);
    gSettings.SetHeatBoardType(1);
    gSettings.SetHeatBoardPort(2);
    gSettings.SetLightsType(1);
    gSettings.SetLightsPort(0);
    gSettings.SetPrinterName("Office Laser");
    gSettings.SetRaceDisplayName("HDMI-1");
    gSettings.SetRegion(2);
    WriteDebugDump("MainDlg.cpp", 42, "", "Forced Dump", false);
    // gSettings is shared by the whole process, and the dump section test expects region 0 without
    // setting it. Leaving 2 here would make that test depend on the order of execution.
    gSettings.SetRegion(0);

    std::vector<std::string> dumps;
    // rfind with position 0 can match at the very start and nowhere else, so this is a test for
    // the prefix.
    for (const auto& entry : std::filesystem::directory_iterator(home.Path()))
        if (entry.path().filename().string().rfind("dump.", 0) == 0)
            dumps.push_back(entry.path().string());
    ASSERT_EQ(dumps.size(), 1u);
    std::ifstream in(dumps[0]);
    const std::string dump{std::istreambuf_iterator<char>(in), {}};
    // The comparison stops after "0x" because the thread number differs from run to run.
    EXPECT_EQ(dump.rfind("Assertion: .\nFile:      MainDlg.cpp.\nLine:      42.\nString:    Forced Dump.\n\n"
                         "Thread ID: 0x",
                         0),
              0u)
        << dump;
    // Each search begins where the previous part was found, so a section that appears too early is
    // reported as missing even though its text is in the dump.
    size_t at = 0;
    for (const char* part : {"\n---- Application Info ----\n", "\n---- System Info ----\n",
                             "\n---- Settings ----\n\n"
                             "   AMB Type:         3\n"
                             "   AMB Port:         5\n"
                             "   Heatboard Type:   1\n"
                             "   Heatboard Port:   2\n"
                             "   Lights Type:      1\n"
                             "   Lights Port:      0\n"
                             "   Printer:          Office Laser\n"
                             "   Display Board:    HDMI-1\n"
                             "   Region:           2\n\n",
                             "\n---- Memory Status ----\n", "\n---- Performance History ----\n",
                             "\n---- Exception Log ----\n"}) {
        size_t found = dump.find(part, at);
        ASSERT_NE(found, std::string::npos) << part << " missing or out of order in\n" << dump;
        at = found;
    }
    EXPECT_EQ(dump.find("---- Stack Trace ----"), std::string::npos);
}

}  // namespace
