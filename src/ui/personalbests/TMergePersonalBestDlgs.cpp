/*
 * Folds one entry of the personal-best store into another, chosen in two lists. The base dialog
 * builds the window, refills the lists at each showing and checks the choice on OK, while the
 * derived dialogs decide what is listed and which store operation does the merge. List positions
 * passed to Merge hold only for the current showing. The store is changed in memory here; the
 * screen that runs the dialog refreshes itself and saves after an accepted close.
 */
#include "ui/personalbests/TMergePersonalBestDlgs.h"

#include <string>
#include <vector>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "model/personalbests/PersonalBestManager.h"
#include "platform/qt/QtText.h"
#include "runtime/errors/MessageBox.h"
#include "runtime/errors/VantrelException.h"
#include "ui/kit/DialogButtons.h"

TMergePersonalBestClassDlg* MergePersonalBestClassDlg = nullptr;
TMergePersonalBestDriversDlg* MergePersonalBestDriversDlg = nullptr;

namespace {

QLabel* MakeNotice(QWidget* parent, const QString& text, const char* colour)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QString("QLabel { font-weight: bold; color: %1; }").arg(colour));
    return label;
}

void ShowError(const QString& text)
{
    ShowMessage(ModelText(text), "Error", MessageButtons_Ok, MessageIcon_Error);
}

}  // namespace

// The lists stay empty here because Fill is pure virtual and the derived part does not exist yet
// while the base is being constructed; showEvent fills them. The noun is worked into the notices,
// the labels and the error text, so it must read well in the middle of a sentence.
TMergePersonalBestDlg::TMergePersonalBestDlg(QWidget* parent, const char* title, const char* noun,
                                             const char* comboName)
    : QDialog(parent), noun(noun)
{
    setWindowTitle(title);
    const QString name(comboName);
    auto* first = MakeNotice(
        this, QString("This will merge the results of the SOURCE %1 into the TARGET %1").arg(noun), "blue");
    auto* second = MakeNotice(this, QString("The SOURCE %1 will then be deleted").arg(noun), "red");
    SourceCombo = new QComboBox(this);
    SourceCombo->setObjectName("Source" + name);
    TargetCombo = new QComboBox(this);
    TargetCombo->setObjectName("Target" + name);
    for (QComboBox* combo : {SourceCombo, TargetCombo}) {
        combo->setMaxVisibleItems(20);
        combo->setMinimumWidth(200);
    }
    // Only the first letter is raised: "driver" gives the label "Source Driver:".
    const QString capital = QString(noun).left(1).toUpper() + QString(noun).mid(1);
    auto* choices = new QGridLayout;
    choices->addWidget(new QLabel("Source " + capital + ":", this), 0, 0);
    choices->addWidget(SourceCombo, 0, 1);
    choices->addWidget(new QLabel("Target " + capital + ":", this), 1, 0);
    choices->addWidget(TargetCombo, 1, 1);
    QDialogButtonBox* buttons = MakeOkCancelButtons(this, "OK", "OkBtn", "Cancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &TMergePersonalBestDlg::OkBtnClick);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(first);
    layout->addWidget(second);
    layout->addLayout(choices);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TMergePersonalBestDlg::showEvent(QShowEvent* event)
{
    for (QComboBox* combo : {SourceCombo, TargetCombo}) {
        combo->clear();
        Fill(combo);
        // Adding the first item to an empty combo box selects it. Taking the selection away makes
        // the operator choose both sides on purpose, and OkBtnClick tests for this -1.
        combo->setCurrentIndex(-1);
    }
    QDialog::showEvent(event);
}

void TMergePersonalBestDlg::OkBtnClick()
{
    if (SourceCombo->currentIndex() < 0 || TargetCombo->currentIndex() < 0) {
        ShowError(QString("Please select a Source and Target %1").arg(noun));
        return;
    }
    // Equal positions mean the same entry because both lists were filled one after the other by
    // the same Fill. Sorting or filtering just one of them would break this test.
    if (SourceCombo->currentIndex() == TargetCombo->currentIndex()) {
        ShowError("Source and Target cannot be the same");
        return;
    }
    try {
        Merge(SourceCombo->currentIndex(), TargetCombo->currentIndex());
    } catch (const VantrelException& error) {
        error.Show();
    }
    accept();
}

TMergePersonalBestClassDlg::TMergePersonalBestClassDlg(QWidget* parent)
    : TMergePersonalBestDlg(parent, "Merge Personal Best Classes", "class", "ClassCombo")
{
    setObjectName("MergePersonalBestClassDlg");
    MergePersonalBestClassDlg = this;
}

TMergePersonalBestClassDlg::~TMergePersonalBestClassDlg()
{
    if (MergePersonalBestClassDlg == this)
        MergePersonalBestClassDlg = nullptr;
}

// The class id travels as item data, since a position in the list says nothing about the id that
// Merge must pass on.
void TMergePersonalBestClassDlg::Fill(QComboBox* combo) const
{
    for (const CPersonalBestClass& pbClass : gPersonalBestManager.GetClasses())
        combo->addItem(QText(pbClass.GetName()), pbClass.GetId());
}

void TMergePersonalBestClassDlg::Merge(int sourceIndex, int targetIndex) const
{
    // The ids were stored as int16_t by Fill, so narrowing them back from int loses nothing.
    gPersonalBestManager.MergeClasses(static_cast<int16_t>(SourceCombo->itemData(sourceIndex).toInt()),
                                      static_cast<int16_t>(TargetCombo->itemData(targetIndex).toInt()));
}

TMergePersonalBestDriversDlg::TMergePersonalBestDriversDlg(QWidget* parent)
    : TMergePersonalBestDlg(parent, "Merge Driver PBs", "driver", "DriverCombo")
{
    setObjectName("MergePersonalBestDriversDlg");
    MergePersonalBestDriversDlg = this;
}

TMergePersonalBestDriversDlg::~TMergePersonalBestDriversDlg()
{
    if (MergePersonalBestDriversDlg == this)
        MergePersonalBestDriversDlg = nullptr;
}

// Drivers have no id here: the name itself is the key, so the item text must stay exactly what the
// store gave.
void TMergePersonalBestDriversDlg::Fill(QComboBox* combo) const
{
    std::vector<std::string> names;
    gPersonalBestManager.DriverNames(names);
    for (const std::string& name : names)
        combo->addItem(QText(name));
}

void TMergePersonalBestDriversDlg::Merge(int sourceIndex, int targetIndex) const
{
    // Merging is a rename to a name the store already lists, which brings the results of both
    // under the target name.
    gPersonalBestManager.RenameDriver(ModelText(SourceCombo->itemText(sourceIndex)).c_str(),
                                      ModelText(TargetCombo->itemText(targetIndex)).c_str());
}
