#pragma once

#include <QDialog>

class TVantrelStringGrid;

// "Handout Transponders": the club's hand-out transponders, each fixed to a car or, with no car,
// free for loan. Saving also puts the AMB System 20's map back to transponder n as car n.
class THandoutTransponderMapDlg : public QDialog {
public:
    explicit THandoutTransponderMapDlg(QWidget* parent);
    ~THandoutTransponderMapDlg() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void AddRowBtnClick();
    void DeleteRowBtnClick();
    void OkBtnClick();

    TVantrelStringGrid* TransponderMapGrid;
};

extern THandoutTransponderMapDlg* HandoutTransponderMapDlg;
