/*
 * Turns a message code into a logged exception, and the exception into a text, a modal box or a
 * status bar line. Constructing one records it in a ring of recent exceptions, which
 * DumpExceptionLog prints. Show and GetText are virtual, so the wrappers at the end, ShowingErrors
 * and ShowingOutputErrors, need to know only the base class: they run an operation, catch what it
 * raises and let the exception present itself.
 */
#include "runtime/errors/VantrelException.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "runtime/errors/MessageBox.h"
#include "runtime/errors/StatusMessageSink.h"
#include "runtime/helpers/RegionHooks.h"
#include "runtime/system/Clock.h"
#include "runtime/trace/DebugTrace.h"
#include "runtime/trace/EventLog.h"

namespace {
// The highest code, 65, plus one. Raise it together with a new text: if it is too small the table
// does not compile, if too large the last entries are null pointers that MessageText would hand
// on.
constexpr int cMessageCount = 66;

// Codes 27 and 55 to 57 have no text.
const char* const cMessages[cMessageCount] = {
    "The requested action cannot be performed.",
    "Archive is full. Please delete some members.",
    "Unknown transponder.",
    "Please install a printer.",
    "Lap was not counted because it was quicker than the minimum lap.",
    "Driver is not booked in.",
    "Member is not in the archive.",
    "Not a valid crystal.",
    "Crystal is already in use.",
    "Can't perform this task while a race is in progress.",
    "Too many rounds.",
    "There are no races created.",
    "Not a valid race.",
    "Not a valid round.",
    "This driver is already booked in.",
    "Timing hardware is not configured",
    "Timing hardware is already in use.",
    "Timing hardware is not connected.",
    "Not a valid port.",
    "Please load an archive first.",
    "Sound file(s) not found.",
    "An error occured while loading the file.",
    "An error occured while saving the file.",
    "Please choose a smaller file name.",
    "Archive number already in use.",
    "Archive number is not valid.",
    "Member has no practice results.",
    "",
    "Value is not valid.",
    "No file is currently selected.",
    "Please stop the race, countdown or practice first.",
    "Cannot do this once finals have been sorted.",
    "Cannot do this because the finals have not been run.",
    "No meeting is loaded",
    "Driver is not in the championship table.",
    "Please select a class.",
    "Driver has not competed in any races.",
    "Invalid AMB Message.",
    "Could not store all the transponders.\nPlease 'Clear' and try again.",
    "No unregistered transponders found for this driver's race.",
    "Times for the next race have not been configured.\nCheck the class details.",
    "Sort the finals now?",
    "Update the points now?",
    "Meeting is over.",
    "Not a valid time.",
    "Not a valid race duration.",
    "The USB port can only be used with an AMBrc system.",
    "Could not open the USB port.\nEnsure the correct AMB driver is installed.",
    "The resource is already in use.",
    "Could not print the listing.",
    "The member is already in this championship table.",
    "Please load a championship first.",
    "Could not open the spectator display.",
    "An internal error occured. Save all data and restart Vantrel.",
    "The file loaded, but some entries had errors so were ignored.",
    "",
    "",
    "",
    "Not enough memory!",
    "There are no qualifying rounds.",
    "There are no final rounds.",
    "A member with similar details already exists",
    "The specified crystal is blocked (see the Settings screen)",
    "TCP/IP can only be used with an AMBrc3 system.",
    "TCP/IP connection attempt failed",
    "The AMBrc3 can only be used over TCP/IP.\n\nIf you are using the Serial port, please select AMBrc as the "
    "timer type to run the rc3 in compatibility mode.",
};

// Takes an int, so that a negative code is refused both as it stands and as the unsigned byte the
// log keeps: -1 and 255 both lie outside 0 to 65.
bool InTable(int code) { return code >= 0 && code < cMessageCount; }

using ExceptionRing = EventLog<ExceptionEvent, 50>;

ExceptionRing& ExceptionLog()
{
    // Never destroyed, so that exceptions raised while globals are torn down are still logged.
    static auto* exceptionLog = new ExceptionRing;
    return *exceptionLog;
}
}

const char* MessageText(int code) { return InTable(code) ? cMessages[code] : ""; }

VantrelException::VantrelException(int8_t code) : type(code)
{
    // Logged on construction, so an exception is recorded even if it is never thrown or shown. A
    // copy goes through the implicit copy constructor and adds no second record.
    ExceptionLog().Add({GetTimeMs(), static_cast<uint8_t>(code)});
    DebugTrace("EXCEPTION. Type %i", code);
}

int VantrelException::Show() const
{
    // GetText is the subclass's own where it overrides it, so most subclasses need no Show of
    // their own.
    return ShowMessage(GetText().c_str(), "Error", MessageButtons_Ok, MessageIcon_Error);
}

std::string VantrelException::GetText() const { return MessageText(type); }

std::string VantrelException::GetOneLineText() const
{
    std::string text = GetText();
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

std::string VantrelException::Formatted(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    // The measuring pass uses up its argument list, so it gets a copy and the original is left for
    // the writing pass.
    va_list measuring;
    va_copy(measuring, arguments);
    const int length = vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    // A failed measurement is negative and gives an empty text. Otherwise the length leaves out
    // the terminator, hence the size plus one below: "%i" with 12 measures 2 and is written with a
    // limit of 3.
    std::string text(static_cast<size_t>(std::max(length, 0)), '\0');
    vsnprintf(text.data(), text.size() + 1, format, arguments);
    va_end(arguments);
    return text;
}

VantrelQuestion::VantrelQuestion(int8_t code, std::function<void()> onYes)
    : VantrelException(code), onYes(std::move(onYes))
{
}

int VantrelQuestion::Show() const
{
    std::string text;
    if (GetType() == MessageCode_SortFinalsQuestion)
        text = Formatted("All Heats have now been run.\nDo you wish to sort the %s?", GetRegionTerm(2).c_str());
    else if (GetType() == MessageCode_UpdatePointsQuestion)
        text = "All races have now been run.\nDo you wish to update the championship points?";
    else
        text = "Do you wish to proceed?";
    // No default answer is named, so Enter presses Yes.
    int answer = ShowMessage(text.c_str(), "Question", MessageButtons_YesNo, MessageIcon_Question);
    // Runs only once the box has been answered, and before the answer is returned to the caller.
    // An empty onYes is skipped.
    if (answer == cMessageYes && onYes)
        onYes();
    return answer;
}

void DumpExceptionLog(FILE* file)
{
    if (!file)
        return;
    fprintf(file, "\n---- Exception Log ----\n\n");
    fprintf(file, "   Time        No    Text\n");
    // Sized to the whole ring, with each record starting at time 0, so that slots never filled are
    // passed over in the loop below. If no snapshot can be had, the section ends after its
    // headings.
    ExceptionEvent records[ExceptionRing::capacity];
    if (!ExceptionLog().Snapshot(records, ExceptionRing::capacity))
        return;
    for (const ExceptionEvent& record : records)
        if (record.time != 0 && InTable(record.type))
            fprintf(file, "   %8i    %2i    %s\n", record.time, record.type, MessageText(record.type));
    fprintf(file, "\n");
}

namespace {

void ShowInStatusBar(const VantrelException& error) { StatusMessageSink::Show(error.GetOneLineText().c_str()); }

}  // namespace

void ShowingErrors(const std::function<void()>& operation)
{
    try {
        operation();
    } catch (const VantrelException& e) {
        // Called through a reference, so a VantrelQuestion asks its question here and may run its
        // onYes. Exceptions of other types are not caught and reach the caller.
        e.Show();
    }
}

void ShowingOutputErrors(const std::function<bool()>& output)
{
    // The inner handler writes the status bar line first, then the outer one opens the modal box,
    // so the line is already right while the box waits. An output that returns false joins the
    // same path, as its exception is thrown inside the inner try.
    ShowingErrors([&] {
        try {
            if (!output())
                throw VantrelException(MessageCode_PrintFailed);
        } catch (const VantrelException& refusal) {
            // The status bar's line must not still say where the last printout went.
            ShowInStatusBar(refusal);
            // Rethrows the original object. Throwing refusal by name would copy only the base part
            // and lose the subclass's text and its Show.
            throw;
        }
    });
}
