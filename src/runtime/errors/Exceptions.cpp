/*
 * Gives the program's errors their message codes and the texts the operator reads. Constructors
 * hand the code to the base and keep the details; GetText turns them into a sentence when asked,
 * with the region's words from GetRegionTerm as they are at that moment. Several classes share a
 * code, such as InvalidRoundException, RoundBegunException and LegBegunException, so the code
 * alone does not tell which text belongs to it. MeetingOverException and DuplicateMemberException
 * also replace Show, for a box with their own caption and buttons.
 */
#include "runtime/errors/Exceptions.h"

#include <cstdio>
#include <cstring>

#include "runtime/errors/MessageBox.h"
#include "runtime/helpers/DurationFunctions.h"
#include "runtime/helpers/RegionHooks.h"
#include "runtime/helpers/TextFunctions.h"

// Either number may be cNumberNotGiven. When both are given, the text names the archive number.
UnknownMemberException::UnknownMemberException(uint16_t archiveNumber, uint16_t bodyNumber)
    : VantrelException(MessageCode_UnknownMember), archiveNumber(archiveNumber), bodyNumber(bodyNumber)
{
}

// Marking both numbers as not given makes FormatText fall through to the name.
UnknownMemberException::UnknownMemberException(const char* memberName)
    : VantrelException(MessageCode_UnknownMember), archiveNumber(cNumberNotGiven), bodyNumber(cNumberNotGiven)
{
    SafeStrCopy(name, memberName, sizeof name);
}

// The suffix lets the plain message and the question share their wording: archive number 12 gives
// "'12' is not an existing archive number.", and AskCreateMember adds its question on a new line.
std::string UnknownMemberException::FormatText(const char* suffix) const
{
    if (archiveNumber != cNumberNotGiven)
        return Formatted("'%i' is not an existing archive number.%s", archiveNumber, suffix);
    if (bodyNumber != cNumberNotGiven)
        return Formatted("'%i' is not an existing %s number.%s", bodyNumber, GetRegionTerm(0).c_str(), suffix);
    // The 100 is the precision for %.*s: a longer name is cut to its first 100 bytes.
    return Formatted("'%.*s' is not in the archive.%s", 100, name, suffix);
}

std::string UnknownMemberException::GetText() const { return FormatText(""); }

// Only asks: the box's answer goes back to the caller, and no member is created here.
int UnknownMemberException::AskCreateMember() const
{
    return ShowMessage(FormatText("\nCreate a new member now?").c_str(), "Question", MessageButtons_YesNo,
                       MessageIcon_Question);
}

UnknownCrystalException::UnknownCrystalException(const char* text) : VantrelException(MessageCode_UnknownCrystal)
{
    // Copied into the exception, because the caller's buffer may be gone by the time it is caught.
    SafeStrCopy(crystalText, text, sizeof crystalText);
}

std::string UnknownCrystalException::GetText() const
{
    return Formatted("'%.*s' is not a valid crystal.", 100, crystalText);
}

CrystalInUseException::CrystalInUseException(std::string crystalName, const char* holder, uint8_t race)
    : VantrelException(MessageCode_CrystalInUse), crystalName(std::move(crystalName)), race(race)
{
    // The parameter hides the field of the same name: without this-> the sizeof would give the
    // size of a pointer.
    SafeStrCopy(this->holder, holder, sizeof this->holder);
}

std::string CrystalInUseException::GetText() const
{
    // An empty holder means there is nobody to name, and the race is then left out as well. Races
    // count from 0 here and from 1 for the operator, so race 2 reads "Race 3".
    if (holder[0])
        return Formatted("%s is already in use.\n%s has it in Race %i.", crystalName.c_str(), holder, race + 1);
    return Formatted("%s is already in use.", crystalName.c_str());
}

// The format must take exactly one int. It is used only when GetText runs, so it must last as long
// as the exception, as the string literals passed below do.
NumberException::NumberException(int8_t code, int number, const char* format)
    : VantrelException(code), number(number), format(format)
{
}

std::string NumberException::GetText() const
{
    return Formatted(format, number);
}

TooManyRoundsException::TooManyRoundsException(uint8_t maxRounds)
    : NumberException(MessageCode_TooManyRounds, maxRounds, "Cannot have more than %i rounds in total.")
{
}

InvalidRaceException::InvalidRaceException(uint8_t raceCount)
    : NumberException(MessageCode_InvalidRace, raceCount, "There are only %i races.")
{
}

// Takes a race counted from 0, where InvalidRaceException takes a count and shows it unchanged:
// race 0 reads "Race 1 has no drivers."
EmptyRaceException::EmptyRaceException(uint8_t race)
    : NumberException(MessageCode_InvalidRace, race + 1, "Race %i has no drivers.")
{
}

InvalidRoundException::InvalidRoundException(uint8_t roundCount)
    : NumberException(MessageCode_InvalidRound, roundCount, "There are only %i rounds.")
{
}

RoundBegunException::RoundBegunException(uint8_t round) : VantrelException(MessageCode_InvalidRound), round(round) {}

std::string RoundBegunException::GetText() const
{
    // The round is shown without adding 1, so it must come counted from 1. It is also the least
    // number of rounds that can remain: 2 gives "fewer than 2 qualifying rounds", and 1 drops the
    // "s".
    return Formatted("A heat of qualifying round %i has run, so there cannot be fewer than %i qualifying round%s.\n"
                     "To end qualifying now, sort the %s.",
                     round, round, round == 1 ? "" : "s", GetRegionTerm(2).c_str());
}

LegBegunException::LegBegunException(uint8_t leg) : VantrelException(MessageCode_InvalidRound), leg(leg) {}

std::string LegBegunException::GetText() const
{
    // The leg counts from 1 too and serves both as the leg that has run and as the least number of
    // legs.
    return Formatted("A %s of leg %i has run, so there cannot be fewer than %i leg%s of the %s.",
                     GetRegionTerm(1).c_str(), leg, leg, leg == 1 ? "" : "s", GetRegionTerm(2).c_str());
}

InvalidPortException::InvalidPortException(uint8_t port)
    : NumberException(MessageCode_InvalidPort, port, "Serial port %i not found, or already in use.")
{
}

// The name field holds 1026 bytes but, as the files fix it, a name is kept to 1024.
constexpr size_t cFileNameKept = 1024;

FileException::FileException(int8_t code, const char* name, int16_t fileKind)
    : VantrelException(code), fileKind(fileKind)
{
    SafeStrCopy(fileName, name, cFileNameKept);
}

FileLoadException::FileLoadException(const char* name, int16_t fileKind)
    : FileException(MessageCode_LoadFailed, name, fileKind)
{
}

std::string FileLoadException::GetText() const
{
    // Shows at most the first 100 bytes of the name, though fileName can hold more.
    return Formatted("Could not load '%.*s'.\nFile is damaged or missing.", 100, fileName);
}

// The quote and separator are kept for the sample line in GetText, so that it shows the caller's
// own marks.
DriverListHeaderException::DriverListHeaderException(const char* name, char quote, char separator)
    : FileLoadException(name, FileKind_CsvImport), quote(quote), separator(separator)
{
}

std::string DriverListHeaderException::GetText() const
{
    // The file's own name, not its folders: the operator has just chosen it.
    const char* slash = strrchr(fileName, '/');
    // strrchr gives null for a name without a folder, which is then used as it is. With a double
    // quote and a comma the sample reads "Name","Class Number".
    return Formatted("'%.40s' was not imported: its first line has no title that Vantrel knows.\n"
                     "Write each title and value in quotes, as in: %cName%c%c%cClass Number%c",
                     slash ? slash + 1 : fileName, quote, quote, separator, quote, quote);
}

FileSaveException::FileSaveException(const char* name, int16_t fileKind)
    : FileException(MessageCode_SaveFailed, name, fileKind)
{
}

std::string FileSaveException::GetText() const
{
    return Formatted("Could not save to '%.*s'.\nFile may be read-only or on a write-protected disk.", 100, fileName);
}

// whatText must not be null, as a string is built from it. It is the noun that ends the sentence,
// such as "lap time".
InvalidValueException::InvalidValueException(const char* whatText, int32_t value)
    : VantrelException(MessageCode_InvalidValue), value(value), what(whatText)
{
}

InvalidValueException::InvalidValueException(const char* whatText, const char* text)
    : VantrelException(MessageCode_InvalidValue), value(0), what(whatText)
{
    SafeStrCopy(valueText, text, sizeof valueText);
}

// A value typed in is cut to 50 characters; what it is for, the program's words, is written whole.
std::string InvalidValueException::GetText() const
{
    const std::string number = std::to_string(value);
    // A text that is not empty goes before the number. With no text, value -5 and "lap time" give
    // "-5 is not a valid lap time."; an empty text given to the other constructor shows its value,
    // 0.
    return Formatted("%.*s is not a valid %s.", 50, valueText[0] ? valueText : number.c_str(), what.c_str());
}

NoMeetingException::NoMeetingException() : VantrelException(MessageCode_NoMeeting) {}

std::string NoMeetingException::GetText() const
{
    return Formatted("Please load a %s first.", GetRegionTerm(7).c_str());
}

MeetingOverException::MeetingOverException() : VantrelException(MessageCode_MeetingOver) {}

std::string MeetingOverException::GetText() const
{
    return Formatted("The %s is now over.\nSave all files before you close Vantrel.", GetRegionTerm(7).c_str());
}

// This is news rather than an error, so the box is captioned "Information" and offers just OK.
int MeetingOverException::Show() const
{
    return ShowMessage(GetText().c_str(), "Information", MessageButtons_Ok, MessageIcon_Information);
}

InvalidTimeException::InvalidTimeException(int32_t seconds)
    : VantrelException(MessageCode_InvalidTime), seconds(seconds)
{
}

std::string InvalidTimeException::GetText() const
{
    char duration[64];
    FormatDuration(duration, sizeof duration, seconds, 0, true);
    return Formatted("%s is not a valid time.", duration);
}

// Keeps its own copy of the name, which must not be null; it follows "by the" in the text, so it
// needs no article.
ResourceClashException::ResourceClashException(const char* ownerName)
    : VantrelException(MessageCode_ResourceInUse), owner(ownerName)
{
}

std::string ResourceClashException::GetText() const
{
    return Formatted("This port is already in use by the %s.", owner.c_str());
}

LoadCompletedWithErrorsException::LoadCompletedWithErrorsException(const std::vector<uint16_t>& errorLines)
    : VantrelException(MessageCode_LoadCompletedWithErrors), errorLines(errorLines)
{
}

std::string LoadCompletedWithErrorsException::GetText() const
{
    // The text below spells this limit out as "The first 10 lines", so the two must change
    // together.
    constexpr size_t cListed = 10;
    const size_t n = errorLines.size();
    // The count covers all the bad entries, not just those listed: with 12 it says 12 and then
    // names the first 10. Exactly 10 are listed in full, without "first".
    std::string text = Formatted("The file loaded, but %i entries had errors so were ignored.\n%s",
                                 static_cast<int>(n),
                                 n > cListed ? "The first 10 lines with errors are:\n" : "The lines with errors are:\n");
    // The stored lines count from 0 and are shown from 1, so 0 and 4 read "1, 5". The comma goes
    // before each number but the first, which leaves none at the end.
    for (size_t i = 0; i < n && i < cListed; i++)
        text += (i ? ", " : "") + std::to_string(errorLines[i] + 1);
    return text;
}

NoFinalRoundsException::NoFinalRoundsException() : VantrelException(MessageCode_NoFinalRounds) {}

std::string NoFinalRoundsException::GetText() const
{
    return Formatted("There are no %s rounds.", GetRegionTerm(2).c_str());
}

std::string NoDriversToSortException::GetText() const { return "There are no drivers to sort."; }

HeatsReplacedByFinalsException::HeatsReplacedByFinalsException(bool printed, bool saved)
    : VantrelException(MessageCode_FinalsSorted), printed(printed), saved(saved)
{
}

std::string HeatsReplacedByFinalsException::GetText() const
{
    // Indexed by printed, then saved, with false as 0 and true as 1: printed but not saved picks
    // [1][0], the sentence about printing alone. With neither, the added text is empty and the
    // message ends after its first sentence.
    static constexpr const char* cWhereTheSheetsWent[2][2] = {
        {"", "\nEach heat's sheet was saved in the web folder when it ended."},
        {"\nEach heat's sheet was printed when it ended.",
         "\nEach heat's sheet was printed, and saved in the web folder, when it ended."}};
    return Formatted("The heats of the qualifying rounds were replaced by the %s, so their results and start orders "
                     "can no longer be made.%s",
                     GetRegionTerm(2).c_str(), cWhereTheSheetsWent[printed][saved]);
}

// The caller words the whole question; GetText and Show both use it unchanged.
DuplicateMemberException::DuplicateMemberException(std::string text)
    : VantrelException(MessageCode_DuplicateMember), question(std::move(text))
{
}

std::string DuplicateMemberException::GetText() const { return question; }

// Returns the Yes or No for the caller to act on; nothing is added or merged here.
int DuplicateMemberException::Show() const
{
    return ShowMessage(question.c_str(), "Similar member found", MessageButtons_YesNo, MessageIcon_Question);
}

CrystalBlockedException::CrystalBlockedException(std::string crystalName)
    : VantrelException(MessageCode_CrystalBlocked), crystalName(std::move(crystalName))
{
}

std::string CrystalBlockedException::GetText() const
{
    return Formatted("%s is a blocked crystal. Go to the Settings Screen to change blocked crystals.",
                     crystalName.c_str());
}

// The name is copied into a string, so it must not be null but need not outlive the constructor.
PrinterNotInstalledException::PrinterNotInstalledException(const char* name)
    : VantrelException(MessageCode_PrintFailed), printer(name)
{
}

std::string PrinterNotInstalledException::GetText() const
{
    // The printer first: the status bar's 79 characters still name it after a heat's automatic printout.
    return Formatted("The printer \"%s\" is not installed, so the listing could not be printed: choose another on "
                     "the Settings screen's \"Printing\" tab.",
                     printer.c_str());
}

// Whole in the status bar's 79 characters after "Automatic printout failed: ", where a heat's printout tells it.
std::string NoPrinterChosenException::GetText() const { return "No printer chosen (Settings screen, \"Printing\" tab)."; }

// The failure was logged when it was raised: the base's copy keeps its code and logs nothing more.
DecoderTypeClearedException::DecoderTypeClearedException(const VantrelException& failure)
    : VantrelException(failure), failureText(failure.GetText())
{
}

std::string DecoderTypeClearedException::GetText() const
{
    // The text was taken in the constructor, while the failure still had its own class. The base's
    // copy is a plain VantrelException and could not give the derived class's wording or details.
    return failureText + "\nThe decoder type has been set to None.";
}
