/*
 * Chooses which canvas a display name opens: the installed opener's, or a ScreenCanvas when none
 * is installed.
 */
#include "display/DisplayCanvas.h"

#include <mutex>

#include "display/ScreenCanvas.h"

namespace {

std::mutex openerMutex;
DisplayCanvas::Opener opener;

}  // namespace

std::unique_ptr<DisplayCanvas> DisplayCanvas::Open(const std::string& name)
{
    // Called from a copy, so the lock is not held while a display opens.
    Opener open;
    {
        std::lock_guard lock(openerMutex);
        open = opener;
    }
    return open ? open(name) : ScreenCanvas::Open(name);
}

void DisplayCanvas::SetOpener(Opener newOpener)
{
    std::lock_guard lock(openerMutex);
    opener = std::move(newOpener);
}
