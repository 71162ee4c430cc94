#include "support/FakeSurface.h"

const FakeSurface::Drawn* FakeSurface::Find(const std::string& text) const {
    for (const Drawn& drawn : texts)
        if (drawn.text == text)
            return &drawn;
    return nullptr;
}
