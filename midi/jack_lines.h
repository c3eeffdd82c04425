#pragma once

#include <string>
#include <vector>

namespace kelmora {

// The program's one error function for JACK: its lines as JACK prints them, but those of a thread
// that holds them (HeldJackLines) until their outcome tells whether they are news.
void printJackError(const char* text);

// JACK's lines on this thread while it lives.
class HeldJackLines {
public:
    HeldJackLines();
    ~HeldJackLines();
    HeldJackLines(const HeldJackLines&) = delete;
    HeldJackLines& operator=(const HeldJackLines&) = delete;

    std::vector<std::string> take() { return std::move(lines_); }

private:
    std::vector<std::string> lines_;
};

// Prints held lines, but JACK's line on a request that found its server gone: the program tells
// of a lost server itself, once.
void printJackLines(const std::vector<std::string>& lines);

}  // namespace kelmora
