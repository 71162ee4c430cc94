/*
 * Builds the button pair of a dialog: pressing Enter triggers the accepting button, and only
 * Cancel is wired here, so the dialog stays open on OK until the caller connects the accepted
 * signal.
 */
#include "ui/kit/DialogButtons.h"

#include <QDialog>
#include <QPushButton>

QDialogButtonBox* MakeOkCancelButtons(QDialog* dialog, const char* okCaption, const char* okName,
                                      const char* cancelCaption)
{
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* ok = buttons->addButton(okCaption, QDialogButtonBox::AcceptRole);
    ok->setObjectName(okName);
    ok->setDefault(true);
    buttons->addButton(cancelCaption, QDialogButtonBox::RejectRole)->setObjectName("CancelBtn");
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}
