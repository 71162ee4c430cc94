// The personal-best store: a load replaces the store, or raises its FileLoadException and leaves the
// store as it was.
#include "model/personalbests/PersonalBestManager.h"
#include "runtime/errors/Exceptions.h"
#include "runtime/trace/CheckAssertion.h"
#include "support/FuzzFiles.h"

namespace {

// Turns a store into its serialised bytes, so that the states before and after a load compare as
// plain vectors.
std::vector<uint8_t> RecordBytes(const CPersonalBestManager& store)
{
    RecordOutput out;
    store.WriteRecord(&out);
    return std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetSize());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string path = WriteInput("input.kpb", data, size);
    // Made anew for each input, so nothing an earlier input loaded carries over. The one result
    // gives a refused load something to lose.
    CPersonalBestManager store;
    int16_t meeting = store.FindOrAddMeeting("05/03/2026", "Spring Cup");
    store.AddResult(0, meeting, store.FindOrAddClass("Buggy"), "Ann Lee", BasicResult(12, 30000, 2400));
    std::vector<uint8_t> before = RecordBytes(store);
    int dumps = DumpsWritten();
    try {
        store.Load(path.c_str());
        // Writing the loaded store out again exercises whatever the load accepted; the bytes
        // themselves are not needed.
        RecordBytes(store);
    } catch (const VantrelException& e) {
        // The exception's kind is tested first, then every serialised byte against the copy taken
        // before the load.
        if (!IsLoadOf(e, FileKind_PersonalBests) || RecordBytes(store) != before)
            Broken("a refused store changed the store");
    }
    ExpectNoFailedCheck(dumps);
    return 0;
}
