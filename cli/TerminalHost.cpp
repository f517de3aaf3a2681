/*
 * Writes status texts, messages and a block progress bar to stderr. The bar is redrawn in place on
 * one line and is drawn only when stderr was a terminal at construction. progressShown_ records
 * that the line holds a bar, so any printed text, and the destructor, erase it first instead of
 * writing over it.
 */
#include "cli/TerminalHost.h"

#include <iostream>
#include <string>

#include "platform/Console.h"

namespace tessera::cli {
namespace {

inline constexpr int kBarWidth = 40;

}  // namespace

TerminalHost::TerminalHost() : terminal_(StandardErrorIsTerminal()) {}

TerminalHost::~TerminalHost() {
    ClearProgress();
}

void TerminalHost::ClearProgress() {
    if (progressShown_) {
        // Carriage return, then the escape sequence that erases to the end of the line, removes
        // the bar without leaving a blank line.
        std::cerr << "\r\033[K" << std::flush;
        progressShown_ = false;
    }
}

void TerminalHost::Print(const std::string& text) {
    ClearProgress();
    std::cerr << text;
    // Some status texts end with their own line feed; never add an empty line after them.
    if (text.empty() || text.back() != '\n') {
        std::cerr << '\n';
    }
    std::cerr << std::flush;
}

void TerminalHost::SetStatus(const std::string& text) {
    Print(text);
}

void TerminalHost::ShowMessage(const std::string& text, MessageIcon /*icon*/) {
    Print(text);
}

void TerminalHost::ShowProgress(int done, int total) {
    // A zero total would divide by zero below.
    if (!terminal_ || total <= 0) {
        return;
    }
    // Rounds down, so the bar fills only at done == total; for example, 3 of 8 gives 3*40/8 = 15
    // '#' and 25 '.'.
    const int filled = done * kBarWidth / total;
    std::cerr << "\r[" << std::string(static_cast<std::size_t>(filled), '#')
              << std::string(static_cast<std::size_t>(kBarWidth - filled), '.') << "] " << done
              << '/' << total << " blocks" << std::flush;
    progressShown_ = true;
}

}  // namespace tessera::cli
