#include "runtime/ApplicationInfo.h"
#include "runtime/DebugTrace.h"
#include "runtime/NamedThread.h"
#include "runtime/PerformanceInfo.h"
#include "runtime/SystemInfo.h"

// Until the main window exists: bring up the runtime services, trace the start and stop again.
int main()
{
    OpenDebugTrace();
    SystemInfo::Detect();
    PerformanceInfo::SetSource(SystemInfo::GetOsVersion());
    DebugTrace("Vantrel %s started in %s", ApplicationInfo::GetVersionText().c_str(),
               ApplicationInfo::GetApplicationDirectory().c_str());
    StopAllThreads();
    CloseDebugTrace();
    return 0;
}
