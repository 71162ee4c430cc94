// The settings file: any bytes load into usable settings or raise the settings' FileLoadException
// with the record as it was.
#include <cstring>

#include "model/settings/Settings.h"
#include "runtime/errors/Exceptions.h"
#include "runtime/trace/CheckAssertion.h"
#include "support/FuzzFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WriteInput("Vantrel.ini", data, size);
    int dumps = DumpsWritten();
    Settings settings;
    settings.SetRegion(1);
    try {
        settings.Load();
        if (settings.GetRegion() >= Settings::cRegionCount || strlen(settings.GetPrinterName()) > 1024 ||
            settings.GetLabelPresetIndex() >= Settings::cLabelPresetCount)
            Broken("loaded settings out of range");
        settings.GetCurrentLabelPreset();
        settings.GetPersonalBestsFileName();
    } catch (const VantrelException& e) {
        if (!IsLoadOf(e, FileKind_Settings) || settings.GetRegion() != 1)
            Broken("a refused settings file changed the record");
    }
    ExpectNoFailedCheck(dumps);
    return 0;
}
