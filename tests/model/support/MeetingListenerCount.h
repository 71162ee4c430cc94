#pragma once

// How often the meeting told its listeners; the tests set it to 0 before what they count.
extern int gListenerCalls;
// Installs the counting listener on the meeting, once however often it is called.
void CountMeetingListenerCalls();
