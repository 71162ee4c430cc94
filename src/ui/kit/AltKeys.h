#pragma once

// An Alt combination types nothing into any field, as in the desktop's other programs: one that no
// enabled command takes (a greyed button's letter) would otherwise put its letter into the focused
// field. Characters composed with AltGr still type. Installed once per application object, at
// start-up, before any window.
void KeepAltKeysFromTyping();
