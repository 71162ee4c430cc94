/*
 * Counts the meeting's notifications; the static flag prevents a second listener, which would
 * count each twice.
 */
#include "support/MeetingListenerCount.h"

#include "model/meeting/Meeting.h"

int gListenerCalls = 0;

void CountMeetingListenerCalls()
{
    static bool listening = false;
    if (!listening)
        gMeeting.AddListener([] { ++gListenerCalls; });
    listening = true;
}
