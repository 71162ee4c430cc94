/*
 * Shows message boxes and translates between the program's icons, buttons and answers and those of
 * QMessageBox. Present chooses by thread: on the user-interface thread it waits for the operator's
 * answer, elsewhere it returns a fixed answer at once. Both ways to a visible box lead through
 * PresentHere, which blocks until the box closes.
 */
#include "platform/qt/QtMessagePresenter.h"

#include <QApplication>
#include <QMessageBox>

#include "runtime/helpers/Windows1252.h"
#include "runtime/threads/VisualThread.h"
#include "runtime/trace/CheckAssertion.h"

namespace {

QMessageBox::Icon QtIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon_Error:
        return QMessageBox::Critical;
    case MessageIcon_Information:
        return QMessageBox::Information;
    case MessageIcon_Question:
        return QMessageBox::Question;
    case MessageIcon_Warning:
        return QMessageBox::Warning;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButton QtButton(int answer)
{
    switch (answer) {
    case cMessageYes:
        return QMessageBox::Yes;
    case cMessageNo:
        return QMessageBox::No;
    case cMessageCancel:
        return QMessageBox::Cancel;
    default:
        return QMessageBox::Ok;
    }
}

QMessageBox::StandardButtons QtButtons(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons_YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MessageButtons_YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    default:
        return QMessageBox::Ok;
    }
}

QString FromWindows1252(const std::string& text) { return QString::fromStdString(Windows1252ToUtf8(text)); }

}  // namespace

int QtMessagePresenter::Present(const std::string& text, const std::string& caption, MessageButtons buttons,
                                MessageIcon icon, int defaultAnswer)
{
    if (CheckAssertion(VisualThread::AmOnVisualThread(), "pVisualThread->AmOnVisualThread()", __FILE__, __LINE__,
                       text.c_str()))
        return PresentHere(text, caption, buttons, icon, defaultAnswer);
    // A question's answer could come only after this call had returned, so it is not shown and
    // counts as No, even where Cancel is among its buttons.
    if (buttons != MessageButtons_Ok)
        return cMessageNo;
    // The lambda copies the strings because the caller's may be gone by the time it runs.
    // PresentHere is static, so the presenter itself is not captured. The box's own answer is
    // dropped.
    VisualThread::Post([=] { PresentHere(text, caption, buttons, icon, defaultAnswer); });
    return cMessageOk;
}

int QtMessagePresenter::PresentHere(const std::string& text, const std::string& caption, MessageButtons buttons,
                                    MessageIcon icon, int defaultAnswer)
{
    QMessageBox box(QtIcon(icon), FromWindows1252(caption), FromWindows1252(text), QtButtons(buttons),
                    QApplication::activeWindow());
    box.setObjectName("MessageBox");
    // Left to itself, Qt would guess the format and could render a text that looks like HTML as
    // rich text.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QtButton(defaultAnswer));
    // Escape or closing the window picks the answer that commits to least: Cancel where it is
    // offered, otherwise No.
    if (buttons != MessageButtons_Ok)
        box.setEscapeButton(buttons == MessageButtons_YesNoCancel ? QMessageBox::Cancel : QMessageBox::No);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return cMessageYes;
    case QMessageBox::No:
        return cMessageNo;
    case QMessageBox::Cancel:
        return cMessageCancel;
    // An OK box ends here however it was closed; for a question, a result other than the three
    // above counts as No.
    default:
        return buttons == MessageButtons_Ok ? cMessageOk : cMessageNo;
    }
}
