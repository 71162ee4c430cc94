#pragma once

#include "support/QtApp.h"
#include "ui/kit/AltKeys.h"

// A test's own application object, with the keys set up as the program's start-up sets them.
class UiApp : public QtApp {
protected:
    UiApp() { KeepAltKeysFromTyping(); }
};
