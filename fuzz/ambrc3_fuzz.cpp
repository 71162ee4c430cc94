// The AMBrc3 decoder's frames: any stream, cut into messages by the protocol's
// markers, is decoded or refused with a reason; no crash, no failed check.
#include "hardware/AmbRc3Interface.h"
#include "runtime/trace/CheckAssertion.h"
#include "support/FuzzFiles.h"
#include "support/FuzzMessages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartInput();
    static CAmbRc3Interface protocol;
    int dumps = DumpsWritten();
    FeedMessages(protocol, data, size);
    ExpectNoFailedCheck(dumps);
    return 0;
}
