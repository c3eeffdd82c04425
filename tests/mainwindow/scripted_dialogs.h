/*
 * Tests fill the deques before the code under test runs and read the vectors afterwards. Answers
 * are consumed in the order the code asks, one per call, so a queue holding two entries answers
 * only the first two questions of its kind.
 */
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "user_dialogs.h"

namespace kelmora::test {

// Answers the message boxes and file dialogs from scripts, and keeps what was shown. An
// unscripted question is answered Cancel and an unscripted file dialog is cancelled.
class ScriptedDialogs : public UserDialogs {
public:
    SaveAnswer askYesNoCancel(const std::string& text) override {
        questions.push_back(text);
        return next(saveAnswers, SaveAnswer::Cancel);
    }
    bool askOkCancel(const std::string& text) override {
        questions.push_back(text);
        return next(okAnswers, false);
    }
    void showExclamation(const std::string& text) override { messages.push_back(text); }
    void showInformation(const std::string& text) override { messages.push_back(text); }
    void showStop(const std::string& text) override { stops.push_back(text); }
    std::string getOpenFileName(const FileDialogRequest& request) override {
        openRequests.push_back(request);
        return next(openNames, std::string());
    }
    std::string getSaveFileName(const FileDialogRequest& request) override {
        saveRequests.push_back(request);
        return next(saveNames, std::string());
    }
    void setBusyPointer(bool on) override { busy = on; }

    // Scripts, consumed front first. A call on an empty queue gets the fallback passed to next
    // instead.
    std::deque<SaveAnswer> saveAnswers;
    std::deque<bool> okAnswers;
    std::deque<std::string> openNames;
    std::deque<std::string> saveNames;

    // Records in showing order. Exclamations and information share messages, and stop boxes go to
    // stops.
    std::vector<std::string> questions;
    std::vector<std::string> messages;
    std::vector<std::string> stops;
    std::vector<FileDialogRequest> openRequests;
    std::vector<FileDialogRequest> saveRequests;
    bool busy = false;

private:
    // Pops and returns the front answer, or returns otherwise when the script is empty, so running
    // out falls back to the cancel-like answer.
    template <class T>
    static T next(std::deque<T>& script, T otherwise) {
        if (script.empty()) return otherwise;
        T answer = script.front();
        script.pop_front();
        return answer;
    }
};

}  // namespace kelmora::test
