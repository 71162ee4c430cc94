#pragma once

#include <QDialogButtonBox>

class QDialog;

// The default button ("&OK", "OK") and the cancel button of a dialog, named for the form. Cancel
// rejects the dialog; what OK does is the caller's (the box's accepted signal).
QDialogButtonBox* MakeOkCancelButtons(QDialog* dialog, const char* okCaption, const char* okName,
                                      const char* cancelCaption);
