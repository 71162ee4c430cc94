#pragma once

// An Alt combination, with Ctrl or without, types nothing into any field, as in the desktop's other
// programs: one that no enabled command takes (a greyed button's letter) would otherwise put its
// letter into the focused field. Characters composed with AltGr still type, and an open menu takes
// Alt with an item's letter. Installed once per application object, at
// start-up, before any window.
void KeepAltKeysFromTyping();
