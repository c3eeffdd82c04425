#include "jack_lines.h"

#include <cstdio>
#include <string_view>

namespace kelmora {

namespace {

// Where JACK's lines on this thread go while they are held, nullptr otherwise.
thread_local std::vector<std::string>* heldLines = nullptr;

void printLine(const char* text) {
    std::fprintf(stderr, "%s\n", text);
    std::fflush(stderr);
}

}  // namespace

void printJackError(const char* text) {
    if (heldLines != nullptr) {
        heldLines->emplace_back(text);
    } else {
        printLine(text);
    }
}

HeldJackLines::HeldJackLines() {
    heldLines = &lines_;
}

HeldJackLines::~HeldJackLines() {
    heldLines = nullptr;
}

void printJackLines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        if (line != std::string_view("Server is not running")) printLine(line.c_str());
    }
}

}  // namespace kelmora
