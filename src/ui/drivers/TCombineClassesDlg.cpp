/*
 * Joins classes of the meeting into groups, splits groups up again, and edits a group's name and
 * the class its times come from. FillTree builds the tree from gMeeting, with a top-level node for
 * a single class or a group. A selection change goes through RecordClickOrder and then
 * UpdateDetails, which picks the group the edit fields write to. Edits, grouping and ungrouping
 * change gMeeting at once, so OK merely closes the dialog and closing it another way undoes
 * nothing.
 */
#include "ui/drivers/TCombineClassesDlg.h"

#include <algorithm>

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "model/archive/Archive.h"
#include "model/meeting/Meeting.h"
#include "platform/qt/QtText.h"
#include "runtime/errors/MessageBox.h"
#include "runtime/trace/CheckAssertion.h"
#include "ui/kit/ClassNameList.h"
#include "ui/kit/ControlFunctions.h"

TCombineClassesDlg* CombineClassesDlg = nullptr;

namespace {
// A node keeps its kind and its class group index under these two roles; KindOf and GroupOf read
// them back.
constexpr int cKindRole = Qt::UserRole;
constexpr int cGroupRole = Qt::UserRole + 1;

void ShowError(const char* text) { ShowMessage(text, "Error", MessageButtons_Ok, MessageIcon_Error); }
}

TCombineClassesDlg::TCombineClassesDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("CombineClassesDlg");
    setWindowTitle("Combine Classes");
    ClassTree = new QTreeWidget(this);
    ClassTree->setObjectName("ClassTree");
    ClassTree->setHeaderHidden(true);
    ClassTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ClassTree->setRootIsDecorated(false);
    ClassTree->setItemsExpandable(false);
    ClassTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ClassTree->setMouseTracking(true);
    ClassTree->setMinimumSize(180, 240);
    connect(ClassTree, &QTreeWidget::itemSelectionChanged, this, [this] {
        RecordClickOrder();
        UpdateDetails();
    });

    auto* group = new QPushButton("Group", this);
    group->setObjectName("GroupBtn");
    auto* ungroup = new QPushButton("Ungroup", this);
    ungroup->setObjectName("UngroupBtn");
    connect(group, &QPushButton::clicked, this, &TCombineClassesDlg::GroupClasses);
    connect(ungroup, &QPushButton::clicked, this, &TCombineClassesDlg::UngroupClasses);

    GroupDetailsLabel = new QLabel("Group Details", this);
    NameLabel = new QLabel("Name:", this);
    GroupNameEdit = new QLineEdit(this);
    GroupNameEdit->setObjectName("GroupNameEdit");
    GroupNameEdit->setMaxLength(18);
    TimesFromLabel = new QLabel("Times From:", this);
    ClassBox = new QComboBox(this);
    ClassBox->setObjectName("ClassBox");
    connect(GroupNameEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!VANTREL_CHECK(pCurrentClassGroup != NULL))
            return;
        pCurrentClassGroup->SetName(ModelText(text).c_str());
        // The name is read back from the group, so the tree shows it as stored and not as typed.
        if (!ClassTree->selectedItems().isEmpty())
            ClassTree->selectedItems().first()->setText(0, QText(pCurrentClassGroup->GetName()));
    });
    connect(ClassBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Filling or reselecting the combo box also fires this signal; the flag keeps those
        // changes from being written into the group.
        if (filling || pCurrentClassGroup == nullptr)
            return;
        pCurrentClassGroup->SetTimesFrom(index < 0 ? Meeting::cNone : ClassBox->itemData(index).toInt());
    });

    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("OkBtn");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* details = new QGridLayout;
    details->addWidget(GroupDetailsLabel, 0, 0, 1, 2);
    details->addWidget(NameLabel, 1, 0);
    details->addWidget(GroupNameEdit, 1, 1);
    details->addWidget(TimesFromLabel, 2, 0);
    details->addWidget(ClassBox, 2, 1);
    auto* side = new QVBoxLayout;
    side->addWidget(group);
    side->addWidget(ungroup);
    side->addLayout(details);
    side->addStretch();
    side->addWidget(ok);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(ClassTree);
    layout->addLayout(side);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    CombineClassesDlg = this;
}

TCombineClassesDlg::~TCombineClassesDlg()
{
    if (CombineClassesDlg == this)
        CombineClassesDlg = nullptr;
}

void TCombineClassesDlg::showEvent(QShowEvent* event)
{
    FillTree();
    FillTimesFromList();
    ClassTree->setFocus();
    QDialog::showEvent(event);
}

TCombineClassesDlg::NodeKind TCombineClassesDlg::KindOf(const QTreeWidgetItem* node)
{
    return static_cast<NodeKind>(node->data(0, cKindRole).toInt());
}

uint8_t TCombineClassesDlg::GroupOf(const QTreeWidgetItem* node)
{
    return static_cast<uint8_t>(node->data(0, cGroupRole).toInt());
}

QTreeWidgetItem* TCombineClassesDlg::AddNode(QTreeWidgetItem* parent, const char* text, NodeKind kind, uint8_t group)
{
    auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(ClassTree);
    node->setText(0, QText(text));
    node->setData(0, cKindRole, kind);
    node->setData(0, cGroupRole, group);
    return node;
}

void TCombineClassesDlg::FillTree()
{
    filling = true;
    ClassTree->clear();
    // The tree's clear() has deleted the nodes, so the pointers kept here must go too.
    clickOrder.clear();
    for (uint8_t index = 0; index < Meeting::cMaxNoOfClassGroups; ++index) {
        const ClassGroup& group = gMeeting.GetClassGroup(index);
        if (group.GetClassCount() == 1) {
            // A class on its own is listed by its archive name, not by its group's name; one
            // without a name gets no node.
            const char* name = gArchive.GetClassName(group.GetClasses().GetFirst());
            if (name[0] != 0)
                AddNode(nullptr, name, NodeKind_Single, index);
        } else if (group.GetClassCount() > 1) {
            QTreeWidgetItem* node = AddNode(nullptr, group.GetName(), NodeKind_Group, index);
            for (uint8_t classIndex = 0; classIndex < Archive::cMaxNoOfClasses; ++classIndex) {
                const char* name = gArchive.GetClassName(classIndex);
                // Members carry cNone as their group, so a node's kind has to be checked before
                // GroupOf is used as an index, as GroupClasses and UngroupClasses do.
                if (group.HasClass(classIndex) && name[0] != 0)
                    AddNode(node, name, NodeKind_Member, Meeting::cNone);
            }
        }
    }
    // Nodes can't be opened by hand in this tree, so members are visible only if expanded here.
    ClassTree->expandAll();
    filling = false;
    UpdateDetails();
}

void TCombineClassesDlg::FillTimesFromList()
{
    filling = true;
    FillArchiveClassNames(ClassBox);
    filling = false;
    UpdateDetails();
}

void TCombineClassesDlg::RecordClickOrder()
{
    const QList<QTreeWidgetItem*> selected = ClassTree->selectedItems();
    // selectedItems() doesn't promise click order, so it is tracked here: deselected nodes drop
    // out and new ones go to the end. Clicking B and then Ctrl-clicking A gives B, A; a plain
    // click on C afterwards leaves C alone. GroupClasses relies on the front being the earliest
    // clicked.
    std::erase_if(clickOrder, [&](QTreeWidgetItem* node) { return !selected.contains(node); });
    for (QTreeWidgetItem* node : selected)
        if (std::find(clickOrder.begin(), clickOrder.end(), node) == clickOrder.end())
            clickOrder.push_back(node);
}

void TCombineClassesDlg::UpdateDetails()
{
    const QList<QTreeWidgetItem*> selected = ClassTree->selectedItems();
    const bool oneGroup = selected.size() == 1 && KindOf(selected.first()) == NodeKind_Group;
    // Null unless exactly one group node is selected; both edit handlers write through this
    // pointer.
    pCurrentClassGroup = oneGroup ? &gMeeting.GetClassGroup(GroupOf(selected.first())) : nullptr;
    filling = true;
    if (pCurrentClassGroup) {
        GroupNameEdit->setText(QText(pCurrentClassGroup->GetName()));
        // Unlike setText(), which doesn't emit textEdited, this can fire the box's change signal,
        // hence the flag around it. A class missing from the list gives index -1, which leaves the
        // box empty.
        ClassBox->setCurrentIndex(ClassBox->findData(pCurrentClassGroup->GetTimesFrom()));
    }
    filling = false;
    for (QWidget* control : std::initializer_list<QWidget*>{GroupNameEdit, ClassBox})
        oneGroup ? EnableControl(control) : DisableControl(control);
    for (QLabel* label : {GroupDetailsLabel, NameLabel, TimesFromLabel})
        label->setEnabled(oneGroup);
}

void TCombineClassesDlg::GroupClasses()
{
    if (clickOrder.size() < 2) {
        ShowError("Select classes first (by holding down Ctrl and clicking the classes).");
        return;
    }
    const bool inGroup = std::any_of(clickOrder.begin(), clickOrder.end(),
                                     [](const QTreeWidgetItem* node) { return KindOf(node) == NodeKind_Member; });
    if (inGroup) {
        ShowError("One or more of the selected classes is already in a group.");
        return;
    }
    QTreeWidgetItem* pFirstNodeData = clickOrder.front();
    if (!VANTREL_CHECK(pFirstNodeData != NULL))
        return;
    // The first node clicked supplies the group that takes in the rest: with classes 4 and then 1
    // clicked, each in the group of its own number, group 4 absorbs group 1.
    ClassGroup& target = gMeeting.GetClassGroup(GroupOf(pFirstNodeData));
    // A count of 1 means a single class is turning into a group and needs a name; a target that
    // already holds several classes keeps its own.
    if (target.GetClassCount() == 1)
        target.SetName("Class Group");
    for (size_t i = 1; i < clickOrder.size(); ++i)
        target.Absorb(gMeeting.GetClassGroup(GroupOf(clickOrder[i])));
    FillTree();
}

void TCombineClassesDlg::UngroupClasses()
{
    const QList<QTreeWidgetItem*> selected = ClassTree->selectedItems();
    if (selected.size() != 1) {
        ShowError("Select a single group of classes to ungroup.");
        return;
    }
    QTreeWidgetItem* pNodeData = selected.first();
    if (!VANTREL_CHECK(pNodeData != NULL))
        return;
    if (KindOf(pNodeData) != NodeKind_Group) {
        ShowError("Select a group of classes to ungroup.");
        return;
    }
    const uint8_t index = GroupOf(pNodeData);
    ClassGroup& group = gMeeting.GetClassGroup(index);
    // Class n goes home to group n. With group 2 holding classes 2, 5 and 7, class 2 stays, while
    // 5 and 7 move to groups 5 and 7 and take their times from themselves again.
    for (uint8_t classIndex = 0; classIndex < Meeting::cMaxNoOfClassGroups; ++classIndex) {
        if (classIndex == index || !group.HasClass(classIndex))
            continue;
        group.RemoveClass(classIndex);
        ClassGroup& own = gMeeting.GetClassGroup(classIndex);
        own.AddClass(classIndex);
        own.SetTimesFrom(classIndex);
    }
    group.SetName("Class Group");
    // The group's index serves as a class number here, that of the class the loop left in place.
    group.SetTimesFrom(index);
    FillTree();
}
