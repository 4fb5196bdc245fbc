// Both text files as DOS reads them: CR LF line ends, code page 437 letters.
#include <gtest/gtest.h>

#include <string>

#include "text_files.h"

namespace texts {
namespace {

class DosTextFile : public ::testing::TestWithParam<const char*> {};

TEST_P(DosTextFile, HasCrLfLineEndsAndNoControlCharacters) {
    const DosText t = read_dos_text(source_file(GetParam()));
    EXPECT_FALSE(t.lines.empty());
    for (const std::string& f : t.faults) ADD_FAILURE() << GetParam() << ", " << f;
}

// Accented letters are single CP437 bytes; a UTF-8 source written as it is
// would show its lead bytes (0xC3 ...) as frame characters on the screen.
TEST_P(DosTextFile, HoldsOnlyCodePage437LettersAboveAscii) {
    const DosText t = read_dos_text(source_file(GetParam()));
    for (size_t i = 0; i < t.lines.size(); ++i) {
        for (unsigned char c : t.lines[i]) {
            const bool letter = (c >= 0x80 && c <= 0xA8) || c == 0xAD || c == 0xE1;
            if (c >= 0x80 && !letter) {
                ADD_FAILURE() << GetParam() << ", line " << i + 1 << ": byte " << int(c)
                              << " is no letter: " << t.lines[i];
                break;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Dist, DosTextFile, ::testing::Values("dist/language.tx$", "dist/delo.tx$"),
                         [](const auto& info) {
                             return std::string(info.param).find("delo") != std::string::npos
                                        ? "help_file"
                                        : "message_file";
                         });

}  // namespace
}  // namespace texts
