/*
 * Turns what the operator typed into one archive number. Each showing starts with an empty field
 * and no answer, and OK runs the lookup. A name without exactly one match is passed on to the
 * member selection dialog, which must therefore exist before this one is used. After an error or a
 * cancelled selection the dialog stays open for another try.
 */
#include "ui/members/TMemberFindDlg.h"

#include <vector>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/archive/Archive.h"
#include "platform/qt/QtText.h"
#include "runtime/errors/Exceptions.h"
#include "ui/kit/DialogButtons.h"
#include "ui/kit/VisualCheck.h"
#include "ui/members/TMemberSelectDlg.h"

TMemberFindDlg* MemberFindDlg = nullptr;

TMemberFindDlg::TMemberFindDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("MemberFindDlg");
    setWindowTitle("Find a Member");
    auto* group = new QGroupBox(this);
    auto* label = new QLabel("Enter name or archive number:", group);
    SearchEdit = new QLineEdit(group);
    SearchEdit->setObjectName("SearchEdit");
    SearchEdit->setMaxLength(20);
    SearchEdit->setToolTip("Type a driver's name or archive number and press Enter to display their details");
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(label);
    groupLayout->addWidget(SearchEdit);

    QDialogButtonBox* buttons = MakeOkCancelButtons(this, "OK", "OKBtn", "Cancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &TMemberFindDlg::FindMember);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    MemberFindDlg = this;
}

TMemberFindDlg::~TMemberFindDlg()
{
    // The pointer is cleared only by the dialog it names, so destroying an older instance leaves a
    // newer one registered.
    if (MemberFindDlg == this)
        MemberFindDlg = nullptr;
}

void TMemberFindDlg::showEvent(QShowEvent* event)
{
    result = -1;
    SearchEdit->clear();
    SearchEdit->setFocus();
    QDialog::showEvent(event);
}

void TMemberFindDlg::FindMember()
{
    CheckOnVisualThread("Forms\\MemberFindForm");
    const QString text = SearchEdit->text();
    try {
        // Text that reads as a whole number is not searched as a name. Only the range is tested
        // here, before the narrowing to int: 4095 is accepted, 0 and 4096 raise the exception
        // shown below. Whether the archive holds the number is not asked.
        if (std::optional<long long> number = WholeNumber(text)) {
            // Archive numbers are 1..4095; any other number names nobody.
            if (*number < 1 || *number >= Archive::cIndexSize)
                throw UnknownMemberException(ModelText(text).c_str());
            result = static_cast<int>(*number);
        } else {
            std::vector<uint16_t> numbers;
            gArchive.FindMembersByName(ModelText(text).c_str(), numbers);
            result = numbers.size() == 1 ? numbers[0] : MemberSelectDlg->SelectMember(numbers);
        }
    } catch (const VantrelException& e) {
        e.Show();
    }
    // Still -1 after an error box or a cancelled selection.
    if (result != -1)
        accept();
}
