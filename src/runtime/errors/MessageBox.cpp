/*
 * Sends message boxes through one function, which settles the default answer, counts the boxes
 * with the error icon and hands each box to the installed presenter. While none is installed, a
 * recorder that displays nothing keeps the box and answers at once. The presenter pointer and the
 * count are atomic, and the recorder guards its lists with its own mutex.
 */
#include "runtime/errors/MessageBox.h"

#include <atomic>

namespace {
std::atomic<MessagePresenter*> presenter{nullptr};
std::atomic<int> errorBoxes{0};
}

int RecordingMessagePresenter::Present(const std::string& text, const std::string& caption,
                                       MessageButtons buttons, MessageIcon icon, int defaultAnswer)
{
    std::lock_guard<std::mutex> guard(lock);
    boxes.push_back({text, caption, buttons, icon, defaultAnswer});
    // An OK box takes nothing from the queue: with 6 and 7 queued, a question, an OK box and a
    // question answer 6, 1 and 7.
    if (buttons == MessageButtons_Ok)
        return cMessageOk;
    if (queued.empty())
        return answer;
    int next = queued.front();
    queued.pop_front();
    return next;
}

void RecordingMessagePresenter::QueueAnswers(const std::vector<int>& answers)
{
    std::lock_guard<std::mutex> guard(lock);
    queued.insert(queued.end(), answers.begin(), answers.end());
}

void RecordingMessagePresenter::SetAnswer(int newAnswer)
{
    std::lock_guard<std::mutex> guard(lock);
    answer = newAnswer;
}

std::vector<RecordingMessagePresenter::Box> RecordingMessagePresenter::GetBoxes() const
{
    std::lock_guard<std::mutex> guard(lock);
    return boxes;
}

void RecordingMessagePresenter::Clear()
{
    std::lock_guard<std::mutex> guard(lock);
    boxes.clear();
    queued.clear();
}

RecordingMessagePresenter& DefaultMessagePresenter()
{
    // Never destroyed, so that a box raised while globals are torn down still has somewhere to go.
    static auto* recorder = new RecordingMessagePresenter;
    return *recorder;
}

// The pointer is kept but not owned, so the presenter must outlive its installation.
void SetMessagePresenter(MessagePresenter* newPresenter) { presenter = newPresenter; }

int ShowMessage(const std::string& text, const std::string& caption, MessageButtons buttons, MessageIcon icon,
                int defaultAnswer)
{
    if (buttons == MessageButtons_Ok)
        defaultAnswer = cMessageOk;
    else if (defaultAnswer == cMessageFirstButton)
        defaultAnswer = cMessageYes;
    if (icon == MessageIcon_Error)
        ++errorBoxes;
    // Loaded once, so that a presenter removed between the test and the call cannot leave a null
    // pointer here.
    MessagePresenter* current = presenter.load();
    return (current ? *current : DefaultMessagePresenter()).Present(text, caption, buttons, icon, defaultAnswer);
}

int ErrorBoxesShown() { return errorBoxes; }
