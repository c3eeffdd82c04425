// Stands in for a later start of the program: claims the single-instance lock in the folder
// given, prints what the user would be shown and exits with 0 (claimed) or 3 (refused). With
// "crash" it dies holding the lock.

#include <QCoreApplication>
#include <cstdlib>
#include <iostream>

#include "single_instance.h"

namespace {

class PrintingDialogs : public kelmora::UserDialogs {
public:
    kelmora::SaveAnswer askYesNoCancel(const std::string&) override {
        return kelmora::SaveAnswer::Cancel;
    }
    bool askOkCancel(const std::string&) override { return false; }
    void showExclamation(const std::string& text) override { std::cout << text; }
    void showInformation(const std::string& text) override { std::cout << text; }
    void showStop(const std::string& text) override { std::cout << text; }
    std::string getOpenFileName(const kelmora::FileDialogRequest&) override { return {}; }
    std::string getSaveFileName(const kelmora::FileDialogRequest&) override { return {}; }
    void setBusyPointer(bool) override {}
};

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc != 3) return 2;
    PrintingDialogs dialogs;
    SingleInstance instance(QString::fromLocal8Bit(argv[2]));
    if (!instance.claim(dialogs)) return 3;
    if (std::string_view(argv[1]) == "crash") std::abort();
    return 0;
}
