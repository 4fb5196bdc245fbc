// Runs a piece of TUI code as a program of the virtual PC, with drive C: in a
// fresh temporary folder and keys from a key list, and gives back what the user
// would have seen.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "pc/front/headless.h"

namespace tuitest {

// A catalogue with every message the TUI itself shows, in English and German.
extern const char* const kCatalogue;

class TuiTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a DOS text file (line ends become CR LF) into drive C:'s root.
    void write_file(const std::string& name, const std::string& text);
    // Runs `body` inside the program; every run starts with the installer's
    // colours and an empty catalogue.
    pc::RunResult run(const std::string& keys, const std::function<void()>& body);

    std::filesystem::path dir_;
    std::string machine_extra_;  // more machine-file lines, e.g. "[video]\nadapter = mono\n"
};

// The raw CP437 characters of n cells from (x, y).
std::string chars_at(const pc::RunResult& r, int x, int y, int n);
// The video memory as the program sees it (character, attribute pairs).
std::vector<uint8_t> video_now();
uint8_t attr_in(const std::vector<uint8_t>& page, int x, int y);
uint8_t char_in(const std::vector<uint8_t>& page, int x, int y);
// Error chimes sounded: each begins with a 440 Hz tone.
int chimes(const pc::RunResult& r);

}  // namespace tuitest
