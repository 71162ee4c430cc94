/*
 * Shows how far a long operation on the user-interface thread has come. The operation calls Start,
 * then SetProgress repeatedly, then Finish unless the window closes itself at 100. Each of the
 * first two runs the event loop briefly, because the operation keeps the thread busy and nothing
 * would be painted otherwise.
 */
#include "ui/main/ProgressDlg.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "runtime/helpers/Windows1252.h"

TProgressDlg* ProgressDlg = nullptr;

TProgressDlg::TProgressDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("ProgressDlg");
    setWindowTitle("Progress");
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowModality(Qt::ApplicationModal);
    ActionLabel = new QLabel(this);
    ActionLabel->setObjectName("ActionLabel");
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName("ProgressBar");
    ProgressBar->setRange(0, 100);
    ProgressBar->setTextVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ActionLabel);
    layout->addWidget(ProgressBar);
    resize(300, 80);
}

void TProgressDlg::Start(const char* action, bool autoCloseAtEnd)
{
    ActionLabel->setText(QString::fromStdString(Windows1252ToUtf8(action)));
    ProgressBar->setValue(0);
    autoClose = autoCloseAtEnd;
    show();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TProgressDlg::SetProgress(int percent)
{
    // Closing returns before the bar moves, so with autoClose a full bar is not drawn. Without it,
    // 130 is shown as 100.
    if (percent >= 100 && autoClose) {
        close();
        return;
    }
    ProgressBar->setValue(std::clamp(percent, 0, 100));
    // Repaints only: a click waits until the operation is over.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TProgressDlg::Finish() { close(); }
