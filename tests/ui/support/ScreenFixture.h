#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include "platform/qt/FileChooser.h"
#include "runtime/errors/MessageBox.h"
#include "support/TempHome.h"



// Screens and dialogs under test: an application object, this thread as the user-interface thread,
// a recording presenter for the boxes, and the globals reset in a home of their own.
// The club: classes 0 "Touring" and 1 "Buggy"; six members with United Kingdom 40 MHz crystals:
//   1 Alan Smith (Touring, 665 and 675), 2 Bob Jones (Touring, 685), 3 Carl Smithers (Touring, 665),
//   4 Dave Brown (Buggy, 695), 5 Eric Green (Buggy, 705), 6 Fred Black (Buggy, 665), body number
//   1234 for member 2 and 1235 for members 4 and 5.
class ScreenTest : public testing::Test {
protected:
    ScreenTest();
    ~ScreenTest() override;

    // The archive above, with an open empty meeting.
    void MakeClub();
    // Books the members with their first crystal, no race.
    void Book(const std::vector<uint16_t>& members);

    std::vector<RecordingMessagePresenter::Box> Boxes() const { return presenter.GetBoxes(); }
    std::vector<std::string> BoxTexts() const;

    TempHome home;
    RecordingMessagePresenter presenter;

private:
    int argc = 1;
    char name[16] = "ui_test";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QApplication> app;
};

// The file chooser answered in turn from `answers` (Cancel once they run out), each request kept in
// `asked`; installed while it lives.
class ScriptedChooser {
public:
    ScriptedChooser();
    ~ScriptedChooser();
    ScriptedChooser(const ScriptedChooser&) = delete;
    ScriptedChooser& operator=(const ScriptedChooser&) = delete;

    std::vector<std::string> answers;
    std::vector<FileChooserRequest> asked;
};

// Runs the action on the next modal dialog to open (after the events that show it), so that a test
// drives a dialog that a command shows with exec(). Fails the test when none opens in time.
void WhenModal(std::function<void(QWidget* dialog)> action);

// Answers the next file chooser as the operator does in the real dialog: picks the filter (1 for the
// first) from its list with the arrow keys, unless 0, then types the name and presses Enter. A name
// the dialog does not take closes it as cancelled.
void AnswerChooser(int filter, const char* typed);
// Answers the choosers that open one after the other (a load's, then the save its question brings),
// each as AnswerChooser does.
struct ChooserAnswer {
    int filter;
    const char* typed;
};
void AnswerChoosers(std::vector<ChooserAnswer> answers);

// Opens the cell's editor and gives it (the one shown, when earlier ones wait for deletion).
class QTableWidget;
class QLineEdit;
QLineEdit* OpenCellEditor(QTableWidget* grid, int row, int column);
// Opens the cell's editor as above, with the focus, and replaces its text by typing; gives the editor.
QLineEdit* TypeIntoCell(QTableWidget* grid, int row, int column, const QString& text);
// The action of the button's menu with that text; fails the test when there is none.
class QAction;
class QToolButton;
QAction* MenuAction(QToolButton* button, const QString& text);
// Leaves a field as the user does: "Enter" or "Tab" pressed in it, else the screen's next command.
void LeaveField(QWidget* field, const std::string& how, const std::function<void()>& command);

// The widget named so, of that type, inside parent; fails the test when there is none.
template <class T>
T* Find(QWidget* parent, const char* objectName)
{
    T* found = parent->findChild<T*>(objectName);
    EXPECT_NE(found, nullptr) << objectName;
    return found;
}
