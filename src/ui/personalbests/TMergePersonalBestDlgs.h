#pragma once

#include <QDialog>

class QComboBox;

// The two merge dialogs of the personal-best screen, built alike: a source and a target chosen from
// the store, merged on OK (the source then goes). Both lists are filled afresh at each showing.
class TMergePersonalBestDlg : public QDialog {
protected:
    // noun is what is merged ("class", "driver"); the combos are named "Source" and "Target" + name.
    TMergePersonalBestDlg(QWidget* parent, const char* title, const char* noun, const char* comboName);

    void showEvent(QShowEvent* event) override;
    // The store's entries into the list.
    virtual void Fill(QComboBox* combo) const = 0;
    // The store's merge of the source entry into the target entry.
    virtual void Merge(int sourceIndex, int targetIndex) const = 0;

    QComboBox* SourceCombo;
    QComboBox* TargetCombo;

private:
    void OkBtnClick();

    QString noun;
};

// "Merge Personal Best Classes": the source class's results go to the target class.
class TMergePersonalBestClassDlg : public TMergePersonalBestDlg {
public:
    explicit TMergePersonalBestClassDlg(QWidget* parent);
    ~TMergePersonalBestClassDlg() override;

private:
    void Fill(QComboBox* combo) const override;
    void Merge(int sourceIndex, int targetIndex) const override;
};

// "Merge Driver PBs": every result of the source name takes the target name.
class TMergePersonalBestDriversDlg : public TMergePersonalBestDlg {
public:
    explicit TMergePersonalBestDriversDlg(QWidget* parent);
    ~TMergePersonalBestDriversDlg() override;

private:
    void Fill(QComboBox* combo) const override;
    void Merge(int sourceIndex, int targetIndex) const override;
};

extern TMergePersonalBestClassDlg* MergePersonalBestClassDlg;
extern TMergePersonalBestDriversDlg* MergePersonalBestDriversDlg;
