// The card's CD-ROM drive through its ports alone, as a driver talks to it:
// the packet protocol on the task file, the commands and the sense they give,
// disc changes, the tray and its lock, the interrupt through the socket.
#include "pc/devices/atapi.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "pc/bus/bus.h"
#include "pc/machine/ini.h"
#include "pc/machine/machine.h"

namespace {

namespace fs = std::filesystem;

// Drives a CD-ROM drive in a PC Card socket through bus ports, with two patterned image files as
// its discs. build() makes the machine and programs the socket so that the drive answers at these
// ports. packet() then carries one command through all its phases and returns the outcome as a
// Result, and sense() asks for the reason behind the command just before it. A new disc makes the
// next command fail once, so most tests call settle() first. Tests that look inside the protocol
// write the registers themselves.
constexpr uint16_t TASK = 0x170, CONTROL = 0x376;
// The sizes differ so that the capacity tells which disc is in: the last sector is 299 on the
// first and 39 on the second.
constexpr uint32_t SECTORS = 300, SECTORS2 = 40;

// Makes a wrong sector or a wrong disc visible. Byte 5 of sector 0 is 5 + 101 = 106 on disc 1 and
// 5 + 202 = 207 on disc 2. The sum wraps at 256, so sectors 256 apart look alike.
uint8_t pattern(uint32_t lba, uint32_t i, int disc) { return uint8_t(lba * 7 + i + disc * 101); }

// What one packet command left behind: the data of all its blocks joined together, the number of
// blocks, and the registers as read in the status phase.
struct Result {
    std::vector<uint8_t> data;
    uint8_t status = 0, error = 0, reason = 0;
    int blocks = 0;
    // The high half of the error register is the sense key, so 54h gives key 5; the 4 in the low
    // half is the abort bit.
    uint8_t key() const { return uint8_t(error >> 4); }
};

class Atapi : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/vx_atapi_XXXXXX";
        // mkdtemp writes the final name into the array it is given, so the template cannot be a
        // string constant.
        dir = ::mkdtemp(tmpl);
        make_image(dir / "one.iso", SECTORS, 1);
        make_image(dir / "two.iso", SECTORS2, 2);
        build("disc = " + (dir / "one.iso").string() + ";" + (dir / "two.iso").string() + "\n");
    }
    void TearDown() override {
        // The machine goes before the folder, since it was built on image files that lie there.
        m.reset();
        fs::remove_all(dir);
    }
    static void make_image(const fs::path& p, uint32_t sectors, int disc) {
        std::string bytes(size_t(sectors) * 2048, '\0');
        for (uint32_t l = 0; l < sectors; ++l)
            for (uint32_t i = 0; i < 2048; ++i) bytes[l * 2048 + i] = char(pattern(l, i, disc));
        // The temporary stream closes at the end of this statement, so the image is complete on
        // disk before build() names it.
        std::ofstream(p, std::ios::binary) << bytes;
    }
    // The demo card configured at 170h (index 3), IRQ 11 routed.
    void build(const std::string& socket_lines) {
        // The new machine is constructed before the old one is let go, so if a bad disc line
        // throws, m still holds the previous machine.
        m = std::make_unique<pc::Machine>(pc::Ini::parse(
            "[socket A]\ncard = in\nmodel = VANTREX CD-ROM CDR-8X\n" + socket_lines));
        set(0x02, 0xF0);
        set(0x03, 0x6B);  // I/O card, out of reset, IRQ 11
        const uint8_t regs[][2] = {{0x07, 0x00}, {0x08, 0x70}, {0x09, 0x01}, {0x0A, 0x77},
                                   {0x0B, 0x01}, {0x0C, 0x76}, {0x0D, 0x03}, {0x0E, 0x77},
                                   {0x0F, 0x03}, {0x10, 0xD0}, {0x11, 0x00}, {0x12, 0xD0},
                                   {0x13, 0x00}, {0x14, 0x30}, {0x15, 0x7F}, {0x06, 0xE1}};
        // The pairs are register index and value, written in table order, so index 06h comes last,
        // when the others are already set.
        for (auto& r : regs) set(r[0], r[1]);
        // This write goes to the card's own memory and so depends on the socket registers set
        // above. The low bits of 43h are the configuration index 3.
        bus().write(0xD0200, 0x43);
    }
    pc::Bus& bus() { return m->bus(); }
    void set(uint8_t i, uint8_t v) {
        // The first port selects a register and the second reaches the one selected, so the index
        // has to go out first.
        bus().out(0x3E0, i);
        bus().out(0x3E1, v);
    }
    // On an ATA drive, reading this register also acknowledges the interrupt. The alternate status
    // at CONTROL, which wait_ready() polls, does not.
    uint8_t status() { return bus().in(TASK + 7); }
    // Polls as a driver does; the clock stands still here, so the drive's
    // busy time ends after a few reads.
    uint8_t wait_ready() {
        // Bit 80h is BSY, and the other bits mean nothing while it is set. The limit turns a drive
        // that stays busy into a reported failure.
        for (int i = 0; i < 100; ++i)
            if (uint8_t s = bus().in(CONTROL); !(s & 0x80)) return s;
        ADD_FAILURE() << "drive stays busy";
        return 0xFF;
    }
    // Runs a whole command: set up the registers, send PACKET, hand over the twelve command bytes,
    // take data blocks until none is offered, then read the outcome. byte_limit is the most the
    // host will take in one block.
    Result packet(std::vector<uint8_t> cdb, uint16_t byte_limit = 0xFFFE) {
        // Twelve bytes go out whatever the command, so a test may leave off trailing zeros.
        cdb.resize(12, 0);
        Result r;
        bus().out(TASK + 1, 0);
        // The limit goes into the same two registers from which the drive's own byte count is read
        // back for each block, so it has to be written again for each command.
        bus().out(TASK + 4, uint8_t(byte_limit));
        bus().out(TASK + 5, uint8_t(byte_limit >> 8));
        bus().out(TASK + 7, 0xA0);
        uint8_t s = wait_ready();
        EXPECT_EQ(s & 0x08, 0x08) << "no packet request";
        EXPECT_EQ(bus().in(TASK + 2) & 3, 1) << "interrupt reason: command out";
        for (uint8_t b : cdb) bus().out(TASK, b);
        // Each round takes one block. A clear data request bit after BSY ends the loop, at once
        // for commands that return no data or fail.
        while (true) {
            s = wait_ready();
            if (!(s & 0x08)) break;
            EXPECT_EQ(bus().in(TASK + 2) & 3, 2) << "interrupt reason: data in";
            const int n = bus().in(TASK + 4) | bus().in(TASK + 5) << 8;
            // A limit of 0 stands for FFFEh. A limit below one sector still lets a whole sector
            // through: 1000 | 2048 is 3048, which leaves room for a block of 2048.
            EXPECT_LE(n, byte_limit == 0 ? 0xFFFE : byte_limit | 2048);
            for (int i = 0; i < n; ++i) r.data.push_back(bus().in(TASK));
            ++r.blocks;
        }
        r.reason = bus().in(TASK + 2);
        r.error = bus().in(TASK + 1);
        r.status = status();
        return r;
    }
    static std::vector<uint8_t> read10(uint32_t lba, uint16_t n) {
        // Address and count go high byte first. read10(2, 1) gives 28 00 00 00 00 02 00 00 01, and
        // packet() adds the last three zeros.
        return {0x28,         0, uint8_t(lba >> 24), uint8_t(lba >> 16), uint8_t(lba >> 8),
                uint8_t(lba), 0, uint8_t(n >> 8),    uint8_t(n)};
    }
    // The sense of the last command through REQUEST SENSE: key, ASC, ASCQ.
    std::vector<int> sense() {
        Result r = packet({0x03, 0, 0, 0, 18});
        // An answer too short to hold byte 13 gives an empty list, which then fails the caller's
        // comparison.
        if (r.data.size() < 14) return {};
        return {r.data[2] & 0x0F, r.data[12], r.data[13]};
    }
    // Clears the unit attention that a new disc gives.
    void settle() { packet({0x00}); }

    fs::path dir;
    std::unique_ptr<pc::Machine> m;
};

TEST_F(Atapi, CommandsGiveTheirSense) {
    // One row per command: the bytes sent, the sense key and additional code expected, and the
    // length of the answer. Key 5 is an illegal request; with it, 20h is an unknown command, 21h
    // an address past the end and 24h a bad field in the command.
    struct Case {
        const char* what;
        std::vector<uint8_t> cdb;
        int key, asc;
        size_t bytes;
    } cases[] = {
        {"test unit ready", {0x00}, 0, 0, 0},
        {"inquiry", {0x12, 0, 0, 0, 36}, 0, 0, 36},
        {"inquiry, short allocation", {0x12, 0, 0, 0, 5}, 0, 0, 5},
        {"read capacity", {0x25}, 0, 0, 8},
        {"read(10) 2 sectors", read10(10, 2), 0, 0, 4096},
        {"read(12) 3 sectors", {0xA8, 0, 0, 0, 0, 1, 0, 0, 0, 3}, 0, 0, 6144},
        {"read of 0 sectors", read10(5, 0), 0, 0, 0},
        {"read of the last sector", read10(SECTORS - 1, 1), 0, 0, 2048},
        {"read past the end", read10(SECTORS - 1, 2), 5, 0x21, 0},
        {"read far past the end", read10(0xFFFFFFF0u, 1), 5, 0x21, 0},
        {"seek", {0x2B, 0, 0, 0, 0, 50}, 0, 0, 0},
        {"seek past the end", {0x2B, 0, 0, 0, 0x10, 0}, 5, 0x21, 0},
        {"toc format 0", {0x43, 0, 0, 0, 0, 0, 0, 0, 100}, 0, 0, 20},
        {"toc format 1", {0x43, 0, 1, 0, 0, 0, 0, 0, 100}, 0, 0, 12},
        {"toc from the lead-out", {0x43, 0, 0, 0, 0, 0, 0xAA, 0, 100}, 0, 0, 12},
        {"toc of track 2", {0x43, 0, 0, 0, 0, 0, 2, 0, 100}, 5, 0x24, 0},
        {"toc format 2", {0x43, 0, 2, 0, 0, 0, 0, 0, 100}, 5, 0x24, 0},
        {"sub-channel position", {0x42, 0x02, 0x40, 0x01, 0, 0, 0, 0, 16}, 0, 0, 16},
        {"sub-channel header only", {0x42, 0, 0, 0x01, 0, 0, 0, 0, 16}, 0, 0, 4},
        {"mode sense capabilities", {0x5A, 0, 0x2A, 0, 0, 0, 0, 0, 64}, 0, 0, 28},
        {"mode sense all pages", {0x5A, 0, 0x3F, 0, 0, 0, 0, 0, 64}, 0, 0, 28},
        {"mode sense other page", {0x5A, 0, 0x01, 0, 0, 0, 0, 0, 64}, 5, 0x24, 0},
        {"event status, media", {0x4A, 1, 0, 0, 0x10, 0, 0, 0, 8}, 0, 0, 8},
        {"event status, not polled", {0x4A, 0, 0, 0, 0x10, 0, 0, 0, 8}, 5, 0x24, 0},
        {"prevent removal", {0x1E, 0, 0, 0, 1}, 0, 0, 0},
        {"allow removal", {0x1E, 0, 0, 0, 0}, 0, 0, 0},
        {"write(10)", {0x2A, 0, 0, 0, 0, 1, 0, 0, 1}, 5, 0x20, 0},
        {"read cd", {0xBE, 0, 0, 0, 0, 1, 0, 0, 1}, 5, 0x20, 0},
        {"format unit", {0x04}, 5, 0x20, 0},
    };
    // Without this the first row, test unit ready, would get the unit attention for the new disc
    // instead of key 0.
    settle();
    for (const Case& k : cases) {
        Result r = packet(k.cdb);
        EXPECT_EQ(r.data.size(), k.bytes) << k.what;
        // Both reason bits are set in the status phase, whether the command succeeded or not.
        EXPECT_EQ(r.reason & 3, 3) << k.what << ": status phase";
        EXPECT_EQ(r.key(), k.key) << k.what;
        EXPECT_EQ(r.status & 0x01, k.key ? 1 : 0) << k.what;
        if (k.key) {
            EXPECT_EQ(r.error & 0x04, 0x04) << k.what;
        }
        // Asked for after good commands too, where it must be zero, so sense left over from an
        // earlier row would show up.
        std::vector<int> s = sense();
        ASSERT_EQ(s.size(), 3u) << k.what;
        EXPECT_EQ(s[0], k.key) << k.what;
        EXPECT_EQ(s[1], k.asc) << k.what;
    }
}

TEST_F(Atapi, ReadsGiveTheImageByteForByteInBlocksTheByteCountAllows) {
    settle();
    struct Case {
        uint32_t lba;
        uint16_t n, limit;
        // Blocks hold whole sectors. 40 sectors with limit 0 count as FFFEh, which fits 31 of
        // them, so they come as 31 and 9. 64 sectors come as 31, 31 and 2. A limit of 1000 cannot
        // hold one sector, so each of the 3 comes by itself.
        int blocks;
    } cases[] = {{0, 1, 0xFFFE, 1}, {7, 20, 0xFFFE, 1}, {7, 20, 2048, 20}, {7, 20, 8192, 5},
                 {3, 40, 0, 2},     {100, 3, 1000, 3},  {0, 64, 0xFFFE, 3}};
    for (const Case& k : cases) {
        Result r = packet(read10(k.lba, k.n), k.limit);
        ASSERT_EQ(r.data.size(), size_t(k.n) * 2048) << k.lba;
        EXPECT_EQ(r.blocks, k.blocks) << k.lba << " " << k.limit;
        // One flag for the whole read, so a bad transfer gives a single failure and not one for
        // each byte.
        bool same = true;
        for (uint32_t s = 0; s < k.n; ++s)
            for (uint32_t i = 0; i < 2048; ++i)
                same = same && r.data[s * 2048 + i] == pattern(k.lba + s, i, 1);
        EXPECT_TRUE(same) << k.lba;
        // Ready, with no error and no data request left over.
        EXPECT_EQ(r.status, 0x50);
    }
}

TEST_F(Atapi, AnswersDescribeTheDiscAndTheDrive) {
    settle();
    Result cap = packet({0x25});
    EXPECT_EQ(cap.data, (std::vector<uint8_t>{0, 0, 0x01, 0x2B, 0, 0, 0x08, 0}));  // 299, 2048

    Result inq = packet({0x12, 0, 0, 0, 36});
    EXPECT_EQ(inq.data[0], 0x05);  // CD-ROM
    EXPECT_EQ(inq.data[1], 0x80);  // removable
    EXPECT_EQ(std::string(inq.data.begin() + 8, inq.data.begin() + 32), "VANTREX CD-ROM CDR-8X   ");

    // TOC: track 1 at 0, lead-out at the capacity; in MSF 00:02:00 and 00:06:00.
    Result toc = packet({0x43, 0, 0, 0, 0, 0, 0, 0, 100});
    // The length 18 does not count its own two bytes, hence 20 in all. The lead-out, track AAh, is
    // at 012Ch, which is 300, the sector count.
    EXPECT_EQ(toc.data, (std::vector<uint8_t>{0, 18, 1, 1,    0,    0x14, 1, 0, 0,    0,
                                              0, 0,  0, 0x14, 0xAA, 0,    0, 0, 0x01, 0x2C}));
    // Bit 02h of the second byte asks for minute, second and frame. These run 150 frames ahead of
    // the sector number at 75 a second: sector 300 is frame 450, or 6 seconds.
    Result msf = packet({0x43, 0x02, 0, 0, 0, 0, 0, 0, 100});
    EXPECT_EQ(std::vector<uint8_t>(msf.data.begin() + 8, msf.data.begin() + 12),
              (std::vector<uint8_t>{0, 0, 2, 0}));
    EXPECT_EQ(std::vector<uint8_t>(msf.data.begin() + 16, msf.data.begin() + 20),
              (std::vector<uint8_t>{0, 0, 6, 0}));

    // The sub-channel tells where the last read ended.
    packet(read10(77, 3));
    Result q = packet({0x42, 0, 0x40, 0x01, 0, 0, 0, 0, 16});
    EXPECT_EQ(q.data[1], 0x15);
    // Three sectors from 77 are 77, 78 and 79; the position is that of the last one read, not of
    // the next.
    EXPECT_EQ(std::vector<uint8_t>(q.data.begin() + 8, q.data.begin() + 12),
              (std::vector<uint8_t>{0, 0, 0, 79}));

    // Capabilities: tray, eject; the lock bit follows PREVENT.
    Result page = packet({0x5A, 0, 0x2A, 0, 0, 0, 0, 0, 64});
    EXPECT_EQ(page.data[8], 0x2A);
    // The page follows an 8-byte header, so index 14 is byte 6 of the page. The mask takes in the
    // lock state, bit 02h, which must still be clear here.
    EXPECT_EQ(page.data[14] & 0x2B, 0x29);
    packet({0x1E, 0, 0, 0, 1});
    page = packet({0x5A, 0, 0x2A, 0, 0, 0, 0, 0, 64});
    EXPECT_EQ(page.data[14] & 0x02, 0x02);
}

TEST_F(Atapi, DiscChangesAreReportedOnceAndNoDiscIsNotReady) {
    // The first command after power-on sees the disc as new.
    EXPECT_EQ(packet({0x00}).key(), 6);
    EXPECT_EQ(sense(), (std::vector<int>{6, 0x28, 0}));
    EXPECT_EQ(packet({0x00}).key(), 0);

    // A media event is told once; inquiry passes a pending unit attention.
    ASSERT_TRUE(m->disc_drive()->change_disc(2));
    Result ev = packet({0x4A, 1, 0, 0, 0x10, 0, 0, 0, 8});
    EXPECT_EQ(ev.data[4], 2);  // new media
    EXPECT_EQ(ev.data[5], 2);  // present
    EXPECT_EQ(packet({0x4A, 1, 0, 0, 0x10, 0, 0, 0, 8}).data[4], 0);
    // Inquiry must succeed and also leave the unit attention pending; the failing read after it
    // proves the second half.
    EXPECT_EQ(packet({0x12, 0, 0, 0, 36}).key(), 0);
    EXPECT_EQ(packet(read10(0, 1)).key(), 6);
    Result r = packet(read10(0, 1));
    ASSERT_EQ(r.data.size(), 2048u);
    // 207 on disc 2, where disc 1 would give 106.
    EXPECT_EQ(r.data[5], pattern(0, 5, 2));
    EXPECT_EQ(packet({0x25}).data[3], SECTORS2 - 1);

    // Out: not ready, medium not present, for everything that needs the disc.
    ASSERT_TRUE(m->disc_drive()->change_disc(0));
    // Taking the disc out is itself a change, so one unit attention comes before the drive reports
    // not ready.
    EXPECT_EQ(packet({0x00}).key(), 6);
    for (const std::vector<uint8_t>& cdb :
         {std::vector<uint8_t>{0x00}, read10(0, 1), std::vector<uint8_t>{0x25},
          std::vector<uint8_t>{0x43, 0, 0, 0, 0, 0, 0, 0, 99}}) {
        EXPECT_EQ(packet(cdb).key(), 2) << int(cdb[0]);
        // Sense belongs to the command just before it, so it is read inside the loop. The last
        // value is 1 with the tray closed; the tray test expects 2 with it open.
        EXPECT_EQ(sense(), (std::vector<int>{2, 0x3A, 1})) << int(cdb[0]);
    }
    // The machine file lists two discs, so there is no third to put in.
    EXPECT_FALSE(m->disc_drive()->change_disc(3));
}

TEST_F(Atapi, TheTrayOpensUnlessLockedAndClosingBringsTheDiscBack) {
    settle();
    // The same command with different low bits in byte 4: 2 opens the tray and 3 closes it with
    // the disc.
    const std::vector<uint8_t> eject = {0x1B, 0, 0, 0, 0x02}, load = {0x1B, 0, 0, 0, 0x03};
    packet({0x1E, 0, 0, 0, 1});
    EXPECT_EQ(packet(eject).key(), 5);
    EXPECT_EQ(sense(), (std::vector<int>{5, 0x53, 2}));
    EXPECT_FALSE(m->disc_drive()->change_disc(2));  // the user cannot swap a locked disc
    EXPECT_EQ(m->disc_drive()->disc_inserted(), 1);
    // The refused eject and the refused swap must leave the disc in place and raise no unit
    // attention.
    EXPECT_EQ(packet({0x00}).key(), 0);

    packet({0x1E, 0, 0, 0, 0});
    EXPECT_EQ(packet(eject).key(), 0);
    // An eject by command gives not ready at once, unlike a disc taken out by change_disc(0),
    // which gives a unit attention first.
    EXPECT_EQ(packet({0x00}).key(), 2);
    EXPECT_EQ(sense(), (std::vector<int>{2, 0x3A, 2}));  // tray open
    EXPECT_EQ(packet(load).key(), 0);
    // After closing, the same disc counts as new and is reported once.
    EXPECT_EQ(packet({0x00}).key(), 6);
    EXPECT_EQ(packet({0x00}).key(), 0);
}

TEST_F(Atapi, ProtocolEdges) {
    settle();
    // A PACKET asking for DMA is refused: the drive offers PIO only.
    bus().out(TASK + 1, 0x01);
    bus().out(TASK + 7, 0xA0);
    // The error bit is set and the data request is clear, so the drive is not waiting for command
    // bytes.
    EXPECT_EQ(wait_ready() & 0x09, 0x01);
    EXPECT_EQ(bus().in(TASK + 1) & 0x04, 0x04);

    // With interrupts off the poller sees BSY first, then the data request.
    bus().out(CONTROL, 0x02);
    bus().out(TASK + 1, 0);
    bus().out(TASK + 7, 0xA0);
    // This must be the first read after the command, because the busy time runs out after a few
    // reads.
    EXPECT_EQ(bus().in(CONTROL)&0x80, 0x80);
    wait_ready();
    for (uint8_t b : read10(1, 1)) bus().out(TASK, b);
    // read10 gives nine bytes, and the drive starts on the command once it has all twelve.
    for (int i = 0; i < 3; ++i) bus().out(TASK, 0);
    EXPECT_EQ(bus().in(CONTROL)&0x80, 0x80);
    EXPECT_EQ(bus().in(TASK), 0xFF);  // nothing on the data register while busy
    // The sector is offered and left unread on purpose, so that the reset below hits a transfer in
    // progress.
    EXPECT_EQ(wait_ready() & 0x08, 0x08);

    // A device reset in the middle ends the transfer and leaves the signature.
    bus().out(TASK + 7, 0x08);
    wait_ready();
    // 14h and EBh in the byte count registers are the signature by which a driver tells a packet
    // device from a disk.
    EXPECT_EQ(bus().in(TASK + 4), 0x14);
    EXPECT_EQ(bus().in(TASK + 5), 0xEB);
    EXPECT_EQ(bus().in(CONTROL)&0x08, 0x00);
    // The reset must not make the disc count as new, or this would give key 6.
    EXPECT_EQ(packet({0x00}).key(), 0);

    // Other ATA commands are aborted.
    for (uint8_t cmd : {0x20, 0xC8, 0xEF, 0x30}) {
        bus().out(TASK + 7, cmd);
        EXPECT_EQ(wait_ready() & 0x01, 0x01) << int(cmd);
        // The whole register is compared: the abort bit alone, with no sense key in the high half
        // as a failed packet command would have.
        EXPECT_EQ(bus().in(TASK + 1), 0x04) << int(cmd);
    }
}

TEST_F(Atapi, TheInterruptGoesToTheRoutedLineAndTheTraceShowsEachPacket) {
    std::ostringstream trace;
    bus().set_trace(&trace);
    settle();
    // settle() raised interrupts as well; taking them here leaves just those of the next command
    // to be seen.
    bus().take_irq_requests();
    packet({0x00});
    // The mask has bit n set for IRQ n, and taking the requests clears them.
    EXPECT_EQ(bus().take_irq_requests(), 1u << 11);
    // nIEN holds the line down; another routing moves it.
    bus().out(CONTROL, 0x02);
    packet({0x00});
    EXPECT_EQ(bus().take_irq_requests(), 0u);
    bus().out(CONTROL, 0x00);
    set(0x03, 0x65);
    // The low half of the value written to register 03h is the line: 6Bh in build() gave 11, 65h
    // gives 5.
    packet(read10(2, 1));
    EXPECT_EQ(bus().take_irq_requests(), 1u << 5);
    set(0x03, 0x60);  // no IRQ
    packet({0x00});
    EXPECT_EQ(bus().take_irq_requests(), 0u);
    EXPECT_NE(trace.str().find("ATAPI 00 00 00 00 00 00 00 00 00 00 00 00\n"), std::string::npos);
    EXPECT_NE(trace.str().find("ATAPI 28 00 00 00 00 02 00 00 01 00 00 00\n"), std::string::npos);
    // The stream is a local of this test, while the machine lives on until TearDown, so the bus
    // must let go of it here.
    bus().set_trace(nullptr);
}

// A 16-bit IN or OUT at the data register moves a word (low byte first), as
// the IDE interfaces of PCs do; at the other registers it is two byte ports.
TEST_F(Atapi, WordAccessMovesTheDataRegisterWhole) {
    settle();
    // Low byte, then high byte: a limit of 0800h, which is exactly the one sector read below.
    bus().out(TASK + 4, 0x00);
    bus().out(TASK + 5, 0x08);
    bus().out16(TASK + 1, 0x0000);  // features, then sector count
    bus().out(TASK + 7, 0xA0);
    wait_ready();
    const std::vector<uint8_t> cdb = read10(33, 1);
    // Six words carry the twelve bytes, low byte first, and positions past the nine of read10 go
    // out as 0. The fifth word holds the count byte 1 and a zero.
    for (int i = 0; i < 12; i += 2)
        bus().out16(TASK, uint16_t((i < int(cdb.size()) ? cdb[size_t(i)] : 0) |
                                   (i + 1 < int(cdb.size()) ? cdb[size_t(i) + 1] : 0) << 8));
    ASSERT_EQ(wait_ready() & 0x08, 0x08);
    bool same = true;
    // 1024 words empty the sector; the even byte is the low half of each.
    for (uint32_t i = 0; i < 2048; i += 2) {
        const uint16_t w = bus().in16(TASK);
        same = same && uint8_t(w) == pattern(33, i, 1) && uint8_t(w >> 8) == pattern(33, i + 1, 1);
    }
    EXPECT_TRUE(same);
    // If a word read took just one byte from the drive, half the sector would remain and the data
    // request would still be set.
    EXPECT_EQ(wait_ready(), 0x50);
    // These two registers hold a count and not a stream, so reading them again gives the same
    // value.
    EXPECT_EQ(bus().in16(TASK + 4), bus().in(TASK + 4) | bus().in(TASK + 5) << 8);
}

TEST_F(Atapi, MachineFileDiscsAreChecked) {
    struct Case {
        std::string disc;
        bool ok;
    } cases[] = {
        {"", true},
        {(dir / "one.iso").string(), true},
        {(dir / "missing.iso").string(), false},
        {(dir / "one.iso").string() + ";" + (dir / "odd.bin").string(), false},
    };
    // 11 bytes, which is no whole number of 2048-byte sectors. In the last row it follows a good
    // image, so a single bad entry must spoil the list.
    std::ofstream(dir / "odd.bin") << "not sectors";
    for (const Case& k : cases) {
        try {
            build("disc = " + k.disc + "\n");
            // Reached only if the machine was built, so a bad disc that is accepted fails here.
            EXPECT_TRUE(k.ok) << k.disc;
            EXPECT_EQ(m->disc_drive()->disc_inserted(), k.disc.empty() ? 0 : 1);
        } catch (const pc::IniError& e) {
            EXPECT_FALSE(k.ok) << k.disc << ": " << e.what();
            // build() puts three lines ahead of socket_lines, so the disc entry is the fourth and
            // the error must point to it.
            EXPECT_EQ(e.line(), 4);
            EXPECT_NE(std::string(e.what()).find(k.disc.empty() ? "?" : "disc image"),
                      std::string::npos);
        }
    }
}

}  // namespace
