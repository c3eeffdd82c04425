#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace kelmora {

// The program's one error function for JACK: its lines as JACK prints them, but those of a thread
// that holds them (HeldJackLines) until their outcome tells whether they are news.
//
// It also keeps JACK's library usable after a refused opening. When the server gives up on a
// client it was making (it waited in vain for the client's answer to its first notification, as
// when the program was stopped for seconds), JACK's library cancels the client's notification
// thread wherever it is: cancelled while answering, it would leave a lock of the library held for
// good, and no later client of the process would ever answer the server, which refuses each (and
// cancelled in the program's own code, it would end the process). So the opening thread, told
// that the opening failed, waits until that thread has said it is done with the server and has
// ended (kNotificationWait at most), but only when the server reached it (its socket gone from
// JACK's folder, or a line of JACK's other threads seen): one the server never reached holds
// nothing, and the opening returns at once.
void printJackError(const char* text);

// JACK's lines on this thread while it lives. An opening of a client holds those of JACK's other
// threads too (its notification thread's), there being one opening at a time.
class HeldJackLines {
public:
    enum class Whose : bool { thisThread, opening };
    static constexpr std::chrono::milliseconds kNotificationWait{500};

    explicit HeldJackLines(Whose whose = Whose::thisThread);
    ~HeldJackLines();
    HeldJackLines(const HeldJackLines&) = delete;
    HeldJackLines& operator=(const HeldJackLines&) = delete;

    std::vector<std::string> take();

private:
    friend void printJackError(const char* text);

    const Whose whose_;
    std::vector<std::string> lines_;
    // The opening's notification thread, once it said it is done with the server.
    pid_t notificationThread_ = 0;
    // A line of another thread than the opening's came during the opening.
    bool notificationSpoke_ = false;
};

// Prints held lines, but JACK's line on a request that found its server gone: the program tells
// of a lost server itself, once.
void printJackLines(const std::vector<std::string>& lines);

}  // namespace kelmora
