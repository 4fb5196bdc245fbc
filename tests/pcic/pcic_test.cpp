// The socket controller, the card and its drive, driven as a program would:
// index/data ports, the memory window, the drive's I/O ports.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pc/bus/bus.h"
#include "pc/machine/ini.h"
#include "pc/machine/machine.h"

namespace {

// Checks a PC Card socket controller and the ATAPI CD-ROM behind it from the program's side of the
// bus. A test builds a machine from ini text, opens the socket through the index and data ports,
// writes the card's configuration register through the memory window and then talks to the drive's
// I/O ports. That order matters: the window needs power, a released reset and its enable bit, and
// the drive's ports read FFh until the card is configured. Building again replaces the machine, so
// register state does not carry over from one case to the next.
const char DEMO_CARD[] =
    "[socket A]\ncard = in\nmanufacturer = VANTREX\nproduct = PCCARD-IDE Adapter\n"
    "info = ATAPI CD-ROM\nversion = 4.1\nmodel = VANTREX CD-ROM CDR-8X\n";

class Pcic : public ::testing::Test {
  protected:
    void build(const std::string& text) { m = std::make_unique<pc::Machine>(pc::Ini::parse(text)); }
    pc::Bus& bus() { return m->bus(); }
    uint8_t reg(uint8_t i) {
        // The index port selects the register and the next port up carries its value, so the index
        // has to be written first.
        bus().out(base, i);
        return bus().in(uint16_t(base + 1));
    }
    void set(uint8_t i, uint8_t v) {
        bus().out(base, i);
        bus().out(uint16_t(base + 1), v);
    }
    // Socket powered, out of reset, an I/O card; memory window 0 at D0000h on
    // attribute address 0; I/O windows at 0170h-0177h and 0376h-0377h.
    void socket_up(uint8_t soff = 0) {
        set(soff + 0x02, 0xF0);
        set(soff + 0x03, 0x6F);
        // Register 06h comes last, so on a fresh machine the windows are switched on after their
        // addresses are in place. An soff of 40h sends the same set to socket B.
        const uint8_t regs[][2] = {{0x07, 0x99}, {0x08, 0x70}, {0x09, 0x01}, {0x0A, 0x77},
                                   {0x0B, 0x01}, {0x0C, 0x76}, {0x0D, 0x03}, {0x0E, 0x77},
                                   {0x0F, 0x03}, {0x10, 0xD0}, {0x11, 0x00}, {0x12, 0xD0},
                                   {0x13, 0x00}, {0x14, 0x30}, {0x15, 0x7F}, {0x06, 0xE1}};
        for (auto& r : regs) set(uint8_t(soff + r[0]), r[1]);
    }
    // Moves socket A's two I/O windows by writing four words, low byte first, to registers 08h to
    // 0Fh. A w0_start of 01F0h puts F0h in 08h and 01h in 09h.
    void io_windows(uint16_t w0_start, uint16_t w0_stop, uint16_t w1_start, uint16_t w1_stop) {
        const uint16_t v[4] = {w0_start, w0_stop, w1_start, w1_stop};
        for (int i = 0; i < 4; ++i) {
            set(uint8_t(0x08 + 2 * i), uint8_t(v[i] & 0xFF));
            set(uint8_t(0x09 + 2 * i), uint8_t(v[i] >> 8));
        }
    }
    // Reaches the card's configuration register at attribute address 200h through the window at
    // D0000h, so socket_up must have run before.
    void cor(uint8_t v) { bus().write(0xD0200, v); }

    std::unique_ptr<pc::Machine> m;
    // Both reg and set go through this port, so a test that moves the controller must change it
    // before using them.
    uint16_t base = 0x3E0;
};

TEST_F(Pcic, CardDetectBitsFollowTheCard) {
    struct Case {
        const char* card;
        uint8_t detect;
    } cases[] = {{"in", 0x0C}, {"half", 0x04}, {"none", 0x00}};
    // Runs all nine pairings, so a detect bit that leaked from one socket into the other would
    // show. Socket B's registers sit 40h above those of socket A.
    for (const Case& a : cases) {
        for (const Case& b : cases) {
            build(std::string("[socket A]\ncard = ") + a.card + "\n[socket B]\ncard = " + b.card +
                  "\n");
            EXPECT_EQ(reg(0x01) & 0x0C, a.detect) << a.card;
            EXPECT_EQ(reg(0x41) & 0x0C, b.detect) << b.card;
        }
    }
    build("");  // no socket sections: both empty
    EXPECT_EQ(reg(0x01), 0x00);
    EXPECT_EQ(reg(0x41), 0x00);
}

// Power adds 43h to the 0Ch of an inserted card, and releasing reset adds 20h. Removing power
// drops both again, although register 03h still holds 40h.
TEST_F(Pcic, PowerAndResetShowInTheInterfaceStatus) {
    build(DEMO_CARD);
    EXPECT_EQ(reg(0x01), 0x0C);  // in, no power
    set(0x02, 0xF0);
    EXPECT_EQ(reg(0x01), 0x4F);  // powered, held in reset
    set(0x03, 0x40);
    EXPECT_EQ(reg(0x01), 0x6F);  // ready
    set(0x02, 0x00);
    EXPECT_EQ(reg(0x01), 0x0C);
}

TEST_F(Pcic, RegistersAreKeptPerSocket) {
    build(DEMO_CARD);
    // Starts above the read-only registers and the two that drive power and reset. 2Fh is left out
    // because what it reads depends on the extension index in 2Eh. The two sockets get values that
    // differ in every bit, and reading waits until everything is written, so shared storage would
    // show.
    for (uint8_t r = 0x05; r < 0x40; ++r) {
        if (r == 0x2F) continue;
        set(r, uint8_t(r ^ 0x5A));
        set(uint8_t(0x40 + r), uint8_t(r ^ 0xA5));
    }
    for (uint8_t r = 0x05; r < 0x40; ++r) {
        if (r == 0x2F) continue;
        EXPECT_EQ(reg(r), uint8_t(r ^ 0x5A)) << int(r);
        EXPECT_EQ(reg(uint8_t(0x40 + r)), uint8_t(r ^ 0xA5)) << int(r);
    }
}

TEST_F(Pcic, ReadOnlyRegistersAndIndexesBeyondSocketB) {
    build(DEMO_CARD);
    set(0x00, 0x12);
    set(0x01, 0xFF);
    set(0x04, 0xFF);
    EXPECT_EQ(reg(0x00), 0x83);
    EXPECT_EQ(reg(0x01), 0x0C);
    EXPECT_EQ(reg(0x04), 0x00);
    set(0x85, 0x12);
    // Socket B's registers end at 7Fh, so index 85h selects nothing and the 12h written there is
    // not kept.
    EXPECT_EQ(reg(0x85), 0xFF);
    bus().out(base, 0x27);
    EXPECT_EQ(bus().in(base), 0x27);  // the index reads back
}

TEST_F(Pcic, CirrusExtensionRegistersBehindIndexAndData) {
    build(DEMO_CARD);
    // Each row is socket offset, extension index and value. All three are written before the first
    // is read back, so index 02h must not overwrite index 01h, nor socket B socket A.
    const uint8_t values[][3] = {{0x00, 0x01, 0x5A}, {0x00, 0x02, 0xA5}, {0x40, 0x01, 0x33}};
    for (auto& v : values) {
        set(uint8_t(v[0] + 0x2E), v[1]);
        set(uint8_t(v[0] + 0x2F), v[2]);
    }
    for (auto& v : values) {
        set(uint8_t(v[0] + 0x2E), v[1]);
        EXPECT_EQ(reg(uint8_t(v[0] + 0x2F)), v[2]) << int(v[0]) << " " << int(v[1]);
    }
}

TEST_F(Pcic, MemoryWindowShowsTheCisAtEvenAddresses) {
    build(DEMO_CARD);
    socket_up();
    EXPECT_EQ(bus().read(0xD0000), 0x01);  // device tuple
    EXPECT_EQ(bus().read(0xD0001), 0xFF);  // odd addresses hold nothing
    // The card's byte n appears at window offset 2n: offset 0Ah is byte 5, and offset 12h is byte
    // 9, where the manufacturer text begins.
    EXPECT_EQ(bus().read(0xD000A), 0x15);  // version/product tuple
    EXPECT_EQ(bus().read(0xD000E), 0x04);  // major
    EXPECT_EQ(bus().read(0xD0010), 0x01);  // minor
    EXPECT_EQ(bus().read(0xD0012), 'V');

    // The same card address through a window elsewhere, with its own offset.
    set(0x06, 0x00);
    set(0x10, 0xE0);
    set(0x12, 0xE0);
    set(0x14, 0x20);
    set(0x06, 0x01);
    // The offset is added to the page address and wraps at the card's 64 MB: page E0h plus 3F20h
    // gives 4000h, which is card page 0, just as D0h plus 3F30h did before.
    EXPECT_EQ(bus().read(0xE000A), 0x15);
    EXPECT_EQ(bus().read(0xD000A), 0x00);  // plain RAM again
}

TEST_F(Pcic, MemoryWindowNeedsEnableAttributeSelectAndPower) {
    struct Case {
        const char* what;
        uint8_t reg, value;
    } cases[] = {
        {"window disabled", 0x06, 0xE0},  {"common memory selected", 0x15, 0x3F},
        {"stop below start", 0x12, 0xCF}, {"no power", 0x02, 0x00},
        {"card outputs off", 0x02, 0x30}, {"card in reset", 0x03, 0x2F},
    };
    // Every case starts from a working window and changes one register, so that register alone
    // must hide the tuple. What is read instead is left open.
    for (const Case& k : cases) {
        build(DEMO_CARD);
        socket_up();
        set(k.reg, k.value);
        EXPECT_NE(bus().read(0xD000A), 0x15) << k.what;
    }
}

TEST_F(Pcic, DriveAnswersOnceConfigured) {
    build(DEMO_CARD);
    socket_up();
    EXPECT_EQ(bus().in(0x177), 0xFF);  // memory mode after power-on
    cor(0x41);
    EXPECT_EQ(bus().read(0xD0200), 0x41);
    EXPECT_EQ(bus().in(0x177), 0x00);  // status after reset: packet device, not busy
    EXPECT_EQ(bus().in(0x376), 0x00);  // alternate status
    // 14h and EBh in the cylinder registers are the signature by which software tells a packet
    // device from a disk.
    EXPECT_EQ(bus().in(0x174), 0x14);
    EXPECT_EQ(bus().in(0x175), 0xEB);
}

TEST_F(Pcic, DriveGoesQuietWhenTheSocketOrCardSaysSo) {
    struct Case {
        const char* what;
        uint8_t reg, value;  // a controller register; 0xFF: the card's COR
    } cases[] = {
        {"I/O windows disabled", 0x06, 0x21},
        {"memory card interface", 0x03, 0x4F},
        {"card reset", 0x03, 0x2F},
        {"power off", 0x02, 0x00},
        {"unknown configuration index", 0xFF, 0x7F},
        {"memory configuration", 0xFF, 0x40},
        {"card soft reset", 0xFF, 0xC1},
    };
    // The last three values go to the card: 7Fh is 40h with index 3Fh, 40h is index 0, and C1h is
    // the working 41h with the reset bit 80h added.
    for (const Case& k : cases) {
        build(DEMO_CARD);
        socket_up();
        cor(0x41);
        // Makes sure the drive answered before the change; otherwise a drive that was silent all
        // along would pass.
        ASSERT_NE(bus().in(0x177), 0xFF);
        if (k.reg == 0xFF)
            cor(k.value);
        else
            set(k.reg, k.value);
        EXPECT_EQ(bus().in(0x177), 0xFF) << k.what;
    }
}

TEST_F(Pcic, AResetForgetsTheConfiguration) {
    build(DEMO_CARD);
    socket_up();
    cor(0x41);
    set(0x03, 0x2F);
    set(0x03, 0x6F);
    // Clearing and setting bit 40h of register 03h pulses the card's reset. The socket's window
    // registers are not rewritten, but the configuration register must be written again before the
    // drive answers.
    EXPECT_EQ(bus().read(0xD0200), 0x00);
    EXPECT_EQ(bus().in(0x177), 0xFF);
}

TEST_F(Pcic, ConfigurationIndexDecidesTheAddressesTheCardDecodes) {
    struct Case {
        uint8_t index;
        uint16_t task, control;  // windows: task..task+7, control..control+1
        bool answers;
    } cases[] = {
        {1, 0x170, 0x376, true}, {2, 0x170, 0x376, false}, {3, 0x170, 0x376, true},
        {1, 0x1F0, 0x3F6, true}, {2, 0x1F0, 0x3F6, true},  {3, 0x1F0, 0x3F6, false},
        {1, 0x300, 0x30E, true}, {2, 0x300, 0x30E, false},
    };
    // The windows are moved to the addresses of each case, so a silent drive is the card's own
    // decision. Index 1 answers wherever the windows lead, index 2 at 1F0h and 3F6h, and index 3
    // at 170h and 376h.
    for (const Case& k : cases) {
        build(DEMO_CARD);
        socket_up();
        io_windows(k.task, uint16_t(k.task + 7), k.control, uint16_t(k.control + 1));
        cor(uint8_t(0x40 | k.index));
        bool task = bus().in(uint16_t(k.task + 4)) == 0x14;  // signature byte
        bool alt = bus().in(k.control) != 0xFF;
        EXPECT_EQ(task, k.answers) << int(k.index) << " " << k.task;
        EXPECT_EQ(alt, k.answers) << int(k.index) << " " << k.control;
    }
}

TEST_F(Pcic, IdentifyPacketDeviceGivesTheModelText) {
    build(DEMO_CARD);
    socket_up();
    cor(0x41);
    bus().out(0x177, 0xA1);
    EXPECT_EQ(bus().in(0x177) & 0x08, 0x08);  // data request
    uint8_t data[512];
    // The data request bit drops once the whole 512-byte block has been read, so the loop must not
    // stop early.
    for (uint8_t& b : data) b = bus().in(0x170);
    EXPECT_EQ(bus().in(0x177) & 0x08, 0x00);
    EXPECT_EQ(data[0] | data[1] << 8, 0x85C0);  // packet device, CD-ROM, removable
    std::string model;
    // ATA text holds two characters per word with the first in the high byte, so word 27 gives
    // byte 55 and then byte 54. Twenty words make 40 characters: 21 of model text and 19 blanks.
    for (int w = 27; w <= 46; ++w) {
        model += char(data[2 * w + 1]);
        model += char(data[2 * w]);
    }
    EXPECT_EQ(model, "VANTREX CD-ROM CDR-8X" + std::string(19, ' '));
}

TEST_F(Pcic, ResetsLeaveTheSignatureAndDiskCommandsAreRefused) {
    build(DEMO_CARD);
    socket_up();
    cor(0x41);
    // Wipes the signature before each step, so finding it again proves that this step restored it.
    auto scribble = [&] {
        bus().out(0x174, 0x00);
        bus().out(0x175, 0x00);
    };
    auto signature = [&] { return bus().in(0x174) == 0x14 && bus().in(0x175) == 0xEB; };

    scribble();
    bus().out(0x177, 0x08);  // device reset
    EXPECT_TRUE(signature());

    scribble();
    bus().out(0x376, 0x04);  // SRST held
    // The drive reports busy for as long as SRST is held; the signature is checked after its
    // release.
    EXPECT_EQ(bus().in(0x376) & 0x80, 0x80);
    bus().out(0x376, 0x00);
    EXPECT_TRUE(signature());
    EXPECT_EQ(bus().in(0x177), 0x00);

    scribble();
    bus().out(0x177, 0xEC);  // IDENTIFY DEVICE: not for a packet device
    // Refusal shows as the error bit in the status and the abort bit in the error register, and
    // the signature is put back as well.
    EXPECT_EQ(bus().in(0x177) & 0x01, 0x01);
    EXPECT_EQ(bus().in(0x171) & 0x04, 0x04);
    EXPECT_TRUE(signature());

    bus().out(0x176, 0x10);  // device 1: nobody there
    EXPECT_EQ(bus().in(0x177), 0x00);
}

TEST_F(Pcic, HandMadeCisAndBaseFromTheMachineFile) {
    // No card key is given: the cis line by itself yields a card whose bytes can be read. It has
    // nine bytes, so window offset 12h, byte 9, is the first one past its end.
    build("[pcic]\nbase = 3E2\n[socket B]\ncis = 15 05 01 02 41 00 42 00 FF\n");
    EXPECT_EQ(bus().in(0x3E1), 0xFF);  // nothing at the default ports
    base = 0x3E2;
    socket_up(0x40);
    EXPECT_EQ(bus().read(0xD0000), 0x15);
    EXPECT_EQ(bus().read(0xD0004), 0x01);
    EXPECT_EQ(bus().read(0xD0008), 0x41);
    EXPECT_EQ(bus().read(0xD0012), 0xFF);  // past the CIS

    build("[pcic]\nbase = none\n[socket A]\ncard = in\n");
    base = 0x3E0;
    EXPECT_EQ(reg(0x01), 0xFF);
}

// A key written twice: the later line holds, as for every other machine file section.
TEST_F(Pcic, LaterOfTwoDuplicateCardKeysHolds) {
    build("[socket A]\ncard = none\nmanufacturer = ZULU\ncard = in\nmanufacturer = VANTREX\n");
    EXPECT_EQ(reg(0x01) & 0x0C, 0x0C);
    socket_up();
    EXPECT_EQ(bus().read(0xD0012), 'V');
    build("[socket A]\ncard = in\ncard = half\n");
    EXPECT_EQ(reg(0x01) & 0x0C, 0x04);
}

TEST_F(Pcic, BadMachineFileValuesNameTheirLine) {
    struct Case {
        const char* text;
        int line;
    } cases[] = {
        {"[socket A]\ncard = maybe\n", 2},
        {"[socket A]\nversion = 4.x\n", 2},
        {"[socket A]\nversion = 300.1\n", 2},
        {"[socket B]\ncard = in\ncis = 15 1G\n", 3},
        {"[socket B]\ncis = 123\n", 2},
        {"[socket B]\ncis = 01 F88888888888888888888888\n", 2},  // no overflow on the way
        {"[socket A]\ncolour = red\n", 2},
        {"[socket A]\nmodel = 12345678901234567890123456789012345678901\n", 2},
        {"[pcic]\nbase = 3G0\n", 2},
        {"[pcic]\nspeed = 8\n", 2},
    };
    for (const Case& k : cases) {
        try {
            build(k.text);
            // Reached when build accepts the text. An exception of another type is not caught here
            // and fails the test too.
            ADD_FAILURE() << "accepted: " << k.text;
        } catch (const pc::IniError& e) {
            EXPECT_EQ(e.line(), k.line) << k.text << e.what();
        }
    }
    EXPECT_THROW(build("[socket A]\nproduct = " + std::string(250, 'P') + "\n"), pc::IniError);
}

}  // namespace
