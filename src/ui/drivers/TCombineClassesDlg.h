#pragma once

#include <cstdint>
#include <vector>

#include <QDialog>

class ClassGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

// "Combine Classes": classes of the archive raced together as one class group, the group's name and
// the class whose race settings it uses; or a group split again. Every change is stored at once.
class TCombineClassesDlg : public QDialog {
public:
    explicit TCombineClassesDlg(QWidget* parent);
    ~TCombineClassesDlg() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // A node is a class forming a group by itself, a group of several classes, or a class inside one.
    enum NodeKind { NodeKind_Single = 0, NodeKind_Group = 1, NodeKind_Member = 2 };

    void FillTree();
    void FillTimesFromList();
    void UpdateDetails();
    void RecordClickOrder();
    void GroupClasses();
    void UngroupClasses();
    static NodeKind KindOf(const QTreeWidgetItem* node);
    static uint8_t GroupOf(const QTreeWidgetItem* node);
    QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, const char* text, NodeKind kind, uint8_t group);

    QTreeWidget* ClassTree;
    QLineEdit* GroupNameEdit;
    QComboBox* ClassBox;
    QLabel* GroupDetailsLabel;
    QLabel* NameLabel;
    QLabel* TimesFromLabel;
    ClassGroup* pCurrentClassGroup = nullptr;
    // The selected nodes in the order they were selected: the first is the target of Group
    // (the tree's own selection list keeps tree order).
    std::vector<QTreeWidgetItem*> clickOrder;
    bool filling = false;
};

extern TCombineClassesDlg* CombineClassesDlg;
