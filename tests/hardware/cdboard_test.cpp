// The CD board model as a peer on the cable: the test plays the kit, writing
// data and control and reading status through the bus, and sees whether the
// board answers.
#include "pc/devices/cdboard.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "pc/bus/bus.h"
#include "pc/devices/cdboard_data.h"
#include "pc/devices/lpt.h"

namespace {

using namespace pc::cdboard_data;
using Kind = pc::CdBoard::Kind;

constexpr uint16_t BASE = 0x378;
constexpr uint8_t IDLE = 0x04, RESET = 0x00, AUTOFEED = 0x06, STROBE = 0x05, SELECT = 0x0C,
                  SELECT_AUTOFEED = 0x0E;
constexpr uint8_t ERROR_BIT = 0x08;

class Cable {
  public:
    explicit Cable(Kind kind, int repeats = 4)
        : port_(bus_, BASE, std::make_unique<pc::CdBoard>(kind)), repeats_(repeats) {}

    void data(uint8_t v) {
        for (int i = 0; i < repeats_; ++i) bus_.out(BASE, v);
    }
    void control(uint8_t v) {
        for (int i = 0; i < repeats_; ++i) bus_.out(BASE + 2, v);
    }
    uint8_t status() { return bus_.in(BASE + 1); }

    void command(uint8_t code, bool with_prefix = true) {
        control(IDLE);
        if (with_prefix) data(COMMAND_PREFIX);
        control(IDLE);
        data(code);
        for (uint8_t c : {SELECT, SELECT_AUTOFEED, SELECT, IDLE}) control(c);
    }

    // INIT, a start bit, the image (one bit changed when flip >= 0), start-up pulses.
    void configure(const uint8_t* image, uint8_t clock, long flip = -1, int startup = 3) {
        data(0x02);
        control(IDLE);
        control(RESET);
        control(IDLE);
        pulse(1, clock);
        for (size_t i = 0; i < IMAGE_BYTES * 8; ++i) {
            int bit = (image[i / 8] >> (i % 8)) & 1;
            pulse(long(i) == flip ? bit ^ 1 : bit, clock);
        }
        for (int i = 0; i < startup; ++i) pulse(1, clock);
        control(SELECT);
    }

    // The handshake of a configured board: ERROR follows STROBE.
    bool handshakes() {
        command(COMMAND_HANDSHAKE);
        control(IDLE);
        const bool low1 = !(status() & ERROR_BIT);
        control(STROBE);
        const bool high = status() & ERROR_BIT;
        control(IDLE);
        const bool low2 = !(status() & ERROR_BIT);
        return low1 && high && low2;
    }

    // The status after each of `edges` AUTOFEED edges.
    std::vector<uint8_t> answer(int edges) {
        std::vector<uint8_t> got;
        data(0x04);
        for (int i = 0; i < edges; ++i) {
            control(i % 2 == 0 ? AUTOFEED : IDLE);
            got.push_back(status());
        }
        return got;
    }

  private:
    void pulse(int bit, uint8_t clock) {
        data(uint8_t(bit));
        control(IDLE);
        control(clock);
    }

    pc::Bus bus_;
    pc::LptPort port_;
    int repeats_;
};

std::vector<uint8_t> full_answer() { return {ANSWER, ANSWER + ANSWER_LENGTH}; }

struct ConfigCase {
    const char* name;
    Kind kind;
    const uint8_t* image;
    uint8_t clock;
    long flip;
    int startup;
    int repeats;
    bool answers;
};

void PrintTo(const ConfigCase& c, std::ostream* os) { *os << c.name; }

class Configuration : public ::testing::TestWithParam<ConfigCase> {};

TEST_P(Configuration, BoardAnswersOnlyAfterItsWholeImage) {
    const ConfigCase& c = GetParam();
    Cable cable(c.kind, c.repeats);
    EXPECT_FALSE(cable.handshakes()) << "before any image";
    cable.configure(c.image, c.clock, c.flip, c.startup);
    EXPECT_EQ(cable.handshakes(), c.answers);
}

constexpr long LAST_BIT = long(IMAGE_BYTES * 8 - 1);

INSTANTIATE_TEST_SUITE_P(
    Logic, Configuration,
    ::testing::Values(
        ConfigCase{"FirstImageOnAutofeed", Kind::logic_autofeed, IMAGE_AUTOFEED, AUTOFEED, -1, 3, 4,
                   true},
        ConfigCase{"SecondImageOnStrobe", Kind::logic_strobe, IMAGE_STROBE, STROBE, -1, 3, 4, true},
        ConfigCase{"LevelsHeldLongerStillCount", Kind::logic_autofeed, IMAGE_AUTOFEED, AUTOFEED, -1,
                   3, 5, true},
        ConfigCase{"WrongImage", Kind::logic_autofeed, IMAGE_STROBE, AUTOFEED, -1, 3, 4, false},
        ConfigCase{"WrongClockLine", Kind::logic_autofeed, IMAGE_AUTOFEED, STROBE, -1, 3, 4, false},
        ConfigCase{"SecondBoardGetsFirstImage", Kind::logic_strobe, IMAGE_AUTOFEED, STROBE, -1, 3,
                   4, false},
        ConfigCase{"OneBitWrong", Kind::logic_autofeed, IMAGE_AUTOFEED, AUTOFEED, 5000, 3, 4,
                   false},
        ConfigCase{"LastBitWrong", Kind::logic_strobe, IMAGE_STROBE, STROBE, LAST_BIT, 3, 4, false},
        ConfigCase{"TooFewStartupPulses", Kind::logic_autofeed, IMAGE_AUTOFEED, AUTOFEED, -1, 2, 4,
                   false},
        ConfigCase{"LevelsTooShort", Kind::logic_autofeed, IMAGE_AUTOFEED, AUTOFEED, -1, 3, 3,
                   false},
        ConfigCase{"IdentificationBoardHasNoLogic", Kind::identification, IMAGE_AUTOFEED, AUTOFEED,
                   -1, 3, 4, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Configuration, InitClearsTheLogicAndRestartsReception) {
    Cable cable(Kind::logic_autofeed);
    cable.configure(IMAGE_AUTOFEED, AUTOFEED, 10);  // spoiled
    cable.configure(IMAGE_AUTOFEED, AUTOFEED);      // whole again after INIT
    EXPECT_TRUE(cable.handshakes());
    cable.control(RESET);
    cable.control(IDLE);
    EXPECT_FALSE(cable.handshakes());
}

TEST(Configuration, HandshakeCommandNeedsItsPrefix) {
    Cable cable(Kind::logic_strobe);
    cable.configure(IMAGE_STROBE, STROBE);
    cable.command(COMMAND_HANDSHAKE, false);
    cable.control(IDLE);  // a handshake would pull ERROR low now
    EXPECT_EQ(cable.status(), pc::lpt::STATUS_OPEN);
}

struct AnswerCase {
    const char* name;
    int repeats;
    bool identify;
    bool prefix;
    bool answers;
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class Identification : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(Identification, AnswersTheSequenceAfterTheIdentifyCommand) {
    const AnswerCase& c = GetParam();
    Cable cable(Kind::identification, c.repeats);
    if (c.identify) cable.command(COMMAND_IDENTIFY, c.prefix);
    const std::vector<uint8_t> got = cable.answer(ANSWER_LENGTH + 1);
    const std::vector<uint8_t> answer(got.begin(), got.end() - 1);
    if (c.answers) {
        EXPECT_EQ(answer, full_answer());
    } else {
        EXPECT_EQ(answer, std::vector<uint8_t>(ANSWER_LENGTH, pc::lpt::STATUS_OPEN));
    }
    EXPECT_EQ(got.back(), pc::lpt::STATUS_OPEN) << "after the last entry";
}

INSTANTIATE_TEST_SUITE_P(Sequence, Identification,
                         ::testing::Values(AnswerCase{"Answers", 4, true, true, true},
                                           AnswerCase{"NoCommand", 4, false, true, false},
                                           AnswerCase{"CommandWithoutPrefix", 4, true, false,
                                                      false},
                                           AnswerCase{"LevelsTooShort", 2, true, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Identification, LogicBoardsGiveNoAnswer) {
    for (Kind kind : {Kind::logic_autofeed, Kind::logic_strobe}) {
        Cable cable(kind);
        cable.command(COMMAND_IDENTIFY);
        EXPECT_EQ(cable.answer(4), std::vector<uint8_t>(4, pc::lpt::STATUS_OPEN));
    }
}

}  // namespace
