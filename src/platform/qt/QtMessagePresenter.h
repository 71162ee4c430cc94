#pragma once

#include "runtime/errors/MessageBox.h"

// Shows the program's boxes as QMessageBox on the user-interface thread. Texts arrive as
// Windows-1252 bytes. Off that thread no box is drawn: the check fails, an OK box is posted to the
// user-interface thread (answered OK at once) and a question answers No.
class QtMessagePresenter : public MessagePresenter {
public:
    int Present(const std::string& text, const std::string& caption, MessageButtons buttons, MessageIcon icon,
                int defaultAnswer) override;

private:
    static int PresentHere(const std::string& text, const std::string& caption, MessageButtons buttons,
                           MessageIcon icon, int defaultAnswer);
};
