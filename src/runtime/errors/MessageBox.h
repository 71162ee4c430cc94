#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

enum MessageButtons { MessageButtons_Ok, MessageButtons_YesNo, MessageButtons_YesNoCancel };
enum MessageIcon { MessageIcon_Error, MessageIcon_Information, MessageIcon_Question, MessageIcon_Warning };

// The answers a box gives back.
constexpr int cMessageOk = 1;
constexpr int cMessageCancel = 2;
constexpr int cMessageYes = 6;
constexpr int cMessageNo = 7;

// The answer whose button Enter presses: the box's first button (OK, Yes) unless named.
constexpr int cMessageFirstButton = 0;

// Puts a modal message box before the user and returns the answer. defaultAnswer is always a real
// answer here (cMessageOk, cMessageYes or cMessageNo).
class MessagePresenter {
public:
    virtual ~MessagePresenter() = default;
    virtual int Present(const std::string& text, const std::string& caption, MessageButtons buttons,
                        MessageIcon icon, int defaultAnswer) = 0;
};

// Records each box; an OK box answers cMessageOk, a question box the next queued answer, else the
// preset answer (cMessageNo at first).
class RecordingMessagePresenter : public MessagePresenter {
public:
    struct Box {
        std::string text;
        std::string caption;
        MessageButtons buttons;
        MessageIcon icon;
        int defaultAnswer;
    };

    int Present(const std::string& text, const std::string& caption, MessageButtons buttons,
                MessageIcon icon, int defaultAnswer) override;
    void SetAnswer(int answer);
    // Answers for the coming question boxes, in order; each is used once.
    void QueueAnswers(const std::vector<int>& answers);
    std::vector<Box> GetBoxes() const;
    void Clear();

private:
    mutable std::mutex lock;
    std::vector<Box> boxes;
    std::deque<int> queued;
    int answer = cMessageNo;
};

// The recording presenter that stands until another is installed.
RecordingMessagePresenter& DefaultMessagePresenter();
// Installs the presenter every box goes through; null puts the default back.
void SetMessagePresenter(MessagePresenter* presenter);
int ShowMessage(const std::string& text, const std::string& caption, MessageButtons buttons, MessageIcon icon,
                int defaultAnswer = cMessageFirstButton);
// How many boxes with the error icon have been shown so far in the run: a screen command tells by it
// whether committing the field being edited refused the field's value.
int ErrorBoxesShown();
