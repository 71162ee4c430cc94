/*
 * Searches what was drawn and turns the page for layout tests; a turn asked for once something is
 * drawn is kept for NewPage, which turns the surface before ResetPage.
 */
#include "support/FakeSurface.h"

#include <utility>

const FakeSurface::Drawn* FakeSurface::Find(const std::string& text) const {
    for (const Drawn& drawn : texts)
        if (drawn.text == text)
            return &drawn;
    return nullptr;
}

void FakeSurface::Turn() {
    // Swaps only once: a second swap would make the page 2000 by 3000 again.
    if (!landscape)
        std::swap(pageWidth, pageHeight);
    landscape = true;
}

bool FakeSurface::AnythingDrawn() const {
    for (const Drawn& drawn : texts)
        if (!drawn.text.empty())
            return true;
    return !lines.empty();
}

bool PagedOutput::NewPage() {
    if (turnAtNewPage)
        surface.Turn();
    pages++;
    ResetPage();
    return true;
}

bool PagedOutput::TurnToLandscape() {
    if (surface.AnythingDrawn())
        return turnAtNewPage = true, false;
    surface.Turn();
    return true;
}
