/*
 * Checks how the text of a key list turns into key codes and disk numbers, and how faulty text is
 * refused. Good lists go through codes(), which flattens the parsed tokens into numbers that a
 * table row can state. Bad lists go straight to the parser, and the test looks for a fragment of
 * the exception's message.
 */
#include <gtest/gtest.h>

#include "../support/case_name.h"
#include "pc/front/headless.h"

namespace {

using pc::KeyToken;

// A token that is no key becomes D000h plus its disk number, so disk:2 gives D002h. Tokens written
// disk: and disc: share this form: the table checks their number, not their kind.
std::vector<uint16_t> codes(const std::string& list) {
    std::vector<uint16_t> out;
    for (const auto& t : pc::parse_key_list(list))
        out.push_back(t.kind == KeyToken::key ? t.code : 0xD000 + t.disk);
    return out;
}

struct ListCase {
    const char* list;
    std::vector<uint16_t> codes;
};

class KeyLists : public ::testing::TestWithParam<ListCase> {};

TEST_P(KeyLists, Parse) { EXPECT_EQ(codes(GetParam().list), GetParam().codes) << GetParam().list; }

// The high byte is the scan code, the low one the character: e is 1265h, E is 1245h, Up has 0
// there. A comma inside quotes is typed, and a lone blank is the Space key although blanks around
// names are dropped.
INSTANTIATE_TEST_SUITE_P(
    KeyList, KeyLists,
    ::testing::Values(ListCase{"", {}}, ListCase{"e,E,d", {0x1265, 0x1245, 0x2064}},
                      ListCase{"Enter,Esc,Tab,Space,Backspace,Del",
                               {0x1C0D, 0x011B, 0x0F09, 0x3920, 0x0E08, 0x5300}},
                      ListCase{"Up,Down,Left,Right,Home,End,PgUp,PgDn",
                               {0x4800, 0x5000, 0x4B00, 0x4D00, 0x4700, 0x4F00, 0x4900, 0x5100}},
                      ListCase{"F1,F10,f5", {0x3B00, 0x4400, 0x3F00}},
                      ListCase{"KP+,KP-,+,-", {0x4E2B, 0x4A2D, 0x0D2B, 0x0C2D}},
                      ListCase{"enter, pgdn , ESC", {0x1C0D, 0x5100, 0x011B}},
                      ListCase{"\"C:\\VX\",Enter",
                               {0x2E43, 0x273A, 0x2B5C, 0x2F56, 0x2D58, 0x1C0D}},
                      ListCase{"\"a,b\"", {0x1E61, 0x332C, 0x3062}}, ListCase{" ", {0x3920}},
                      ListCase{"1,0,!", {0x0231, 0x0B30, 0x0221}},
                      ListCase{"disk:2,Enter,disk:1", {0xD002, 0x1C0D, 0xD001}},
                      ListCase{"Ctrl-Break,ctrl-c,c", {0x0000, 0x0000, 0x2E63}},
                      ListCase{"disc:0,Disc:12", {0xD000, 0xD00C}},
                      ListCase{"\xC3\xA7", {0x0087}}),
    [](const auto& i) {
        return vxsupport::case_name(i.param.list);
    });  // c cedilla (UTF-8) is CP437 87h

struct BadList {
    const char* list;
    const char* fragment;  // part of the message that names the fault
};

class BadKeyLists : public ::testing::TestWithParam<BadList> {};

TEST_P(BadKeyLists, AreRefusedClearly) {
    try {
        pc::parse_key_list(GetParam().list);
        FAIL() << "accepted: " << GetParam().list;
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().fragment), std::string::npos) << e.what();
    }
}

// Tokens count from 1 and a trailing comma opens another, so "a," fails at token 2, while the
// wholly empty list above is valid.
INSTANTIATE_TEST_SUITE_P(
    KeyList, BadKeyLists,
    ::testing::Values(BadList{"Enter,Bogus", "token 2: unknown key 'Bogus'"},
                      BadList{"a,,b", "token 2: empty"}, BadList{"a,", "token 2: empty"},
                      BadList{"disk:-1", "disk:N"}, BadList{"disk:x", "disk:N"},
                      BadList{"disc:", "disc:N"}, BadList{"disc:-1", "disc:N"},
                      BadList{"F11x", "unknown key"}, BadList{"F0", "unknown key"},
                      BadList{"\"\"", "empty"}, BadList{"\"ab\"c", "expected ','"},
                      BadList{"\xE2\x82\xAC", "not on the keyboard"}),
    [](const auto& i) { return vxsupport::case_name(i.param.list); });  // the euro sign

}  // namespace
