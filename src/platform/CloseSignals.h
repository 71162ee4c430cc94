#pragma once

// The signals by which the system asks the program to end: SIGTERM (a log-out or shutdown), SIGHUP (its
// terminal closed) and SIGINT (Ctrl+C in its terminal). Caught, each one is a close request: its number
// goes as one byte into a pipe that the user-interface thread reads, so that the program ends through
// its own close and its questions. While a request is open (not yet read, or its close still asking),
// a signal within cSameRequestMs of the one that opened it is the same request and changes nothing: a
// terminal closed under a shell hangs up twice, a log-out sends SIGTERM and SIGHUP together. One that
// comes later, asked again, ends the program at once: the trace's last line first ("Ended by signal
// <n>"), then the signal's own action.
class CloseSignals {
public:
    static constexpr int cSameRequestMs = 3000;

    // Catches the three signals until Release, but for one ignored from the start (nohup, a background
    // job), which stays ignored; endTrace writes what is traced and then the line given, and must be
    // async-signal-safe. Gives the pipe's read end (non-blocking), or -1 when no pipe could be made and
    // the signals are left as they were.
    static int Catch(void (*endTrace)(const char* lastLine));
    // The signals' earlier actions back.
    static void Release();
    // The signal read from the pipe, 0 when none waits.
    static int Take(int fd);
    // The request is done with and the program goes on (its close was refused): the next signal asks again.
    static void Reopen();
};
