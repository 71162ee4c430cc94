#pragma once

#include "runtime/errors/MessageBox.h"
#include "runtime/errors/VantrelException.h"

// A save-first "Yes" whose save did not happen: the New or Load that asked ends here, and the
// save has said why (or was cancelled), so nothing more is shown.
class SaveNotDone : public VantrelException {
public:
    SaveNotDone() : VantrelException(MessageCode_ActionNotPossible) {}
    int Show() const override { return cMessageOk; }
};
