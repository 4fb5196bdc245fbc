// The demo PC through the life of the product: install, boot with the card
// configured and the drive found, uninstall back to the user's own files, and
// boot without the drive.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>

#include "demo_pc.h"
#include "expect.h"
#include "journey.h"
#include "pc/dos/images.h"
#include "texts.h"

namespace life {
namespace {

const char* const CARD_FOUND = "Found PCCARD: VANTREX PCCARD-IDE Adapter ATAPI CD-ROM V4.1";
const char* const DRIVE_FOUND = "VXCDROM: ATAPI drive found at 0170h: VANTREX CD-ROM CDR-8X";
const char* const NO_DRIVE = "VXCDROM: no ATAPI drive answers at 0170h";
const char* const BOARD_FOUND = "VANTREX CD board found at port 0378h";

bool has(const std::string& out, const std::string& text) {
    return out.find(text) != std::string::npos;
}

// The lifecycle runs the DOS builds of the installer and the uninstaller on the
// CPU: disk 1 carries them without a tag, and the installed UNINST.EXE is the same file.
TEST(DemoDisks, CarryTheRealInstallerAndUninstaller) {
    DemoPc pc;
    for (const char* name : {"VXINST.EXE", "UNINST.EXE"}) {
        SCOPED_TRACE(name);
        std::ifstream in(pc.disk1() / name, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        ASSERT_GT(bytes.size(), 10000u);
        EXPECT_TRUE(pc::is_mz(bytes));
        EXPECT_FALSE(pc::find_tag(bytes).has_value());
    }
}

void install(const DemoPc& pc, const Plan& p) {
    const auto r = pc.run(INSTALLER, installation(p).list());
    ASSERT_FALSE(r.keys_exhausted) << screen_text(r);
    ASSERT_EQ(r.status, 3);
}

// After the uninstallation: the user's lines back in their order and with CR LF,
// beside them only what the log cannot name (the empty lines the editing
// appended); the user's own MSCDEX call is back as it was, without the switches
// merged into it. The comment lines above the entries hold their entry keys, so
// they go with them.
void expect_user_lines_back(const DemoPc& pc, const Plan& p, const std::string& file,
                            const std::vector<std::string>& user) {
    SCOPED_TRACE(file);
    EXPECT_TRUE(crlf_only(pc.bytes_c(file)));
    std::vector<std::string> kept;
    for (const auto& line : pc.lines_c(file)) {
        EXPECT_FALSE(names_kit_entry(line, p)) << "left behind: " << line;
        if (!line.empty()) kept.push_back(line);
    }
    EXPECT_EQ(kept, user);
}

void expect_uninstalled(const DemoPc& pc, const Plan& p) {
    const std::string top = p.folder().substr(0, p.folder().find('\\'));
    EXPECT_FALSE(pc.exists_c(top)) << "the installation directory, as far as it is empty";
    expect_user_lines_back(pc, p, "CONFIG.SYS", pc.seed_lines("CONFIG.SYS"));
    expect_user_lines_back(pc, p, "AUTOEXEC.BAT", pc.seed_lines("AUTOEXEC.BAT"));
    EXPECT_EQ(pc.bytes_c("WINDOWS\\SYSTEM.INI"), pc.seed_bytes("WINDOWS\\SYSTEM.INI"));
    // Files copied into the Windows directory are not in the log: they stay.
    std::vector<std::string> files = pc.seed_files("");
    for (const auto& f : windows_files(p)) files.push_back("WINDOWS\\" + f);
    std::sort(files.begin(), files.end());
    EXPECT_EQ(pc.files_c(""), files) << "backups, work files and the installation are gone";
}

struct Round {
    const char* name;
    Plan plan;
};

const Round kRounds[] = {
    {"everything_asking", {1, '2', "12345", Startup::apply}},
    {"card_and_mscdex_automatic", {2, '1', "13", Startup::apply}},
    {"card_windows_documents_asking", {6, '2', "145", Startup::preview_then_apply}},
    {"board_only_automatic", {4, '1', "2", Startup::apply}},
    {"typed_directory_two_levels_deep", {3, '2', "135", Startup::apply, "C:\\PROGS\\VXCD"}},
};

void PrintTo(const Round& r, std::ostream* os) { *os << r.name; }

class Lifecycle : public ::testing::TestWithParam<Round> {
  protected:
    DemoPc pc;
    Texts texts{pc.disk1()};
    const Plan& plan = GetParam().plan;
};

TEST_P(Lifecycle, InstallBootUninstallBoot) {
    ASSERT_NO_FATAL_FAILURE(install(pc, plan));

    const std::string booted = pc.boot().out;
    EXPECT_EQ(has(booted, CARD_FOUND), plan.has(1)) << booted;
    EXPECT_EQ(has(booted, "Initialization using " + plan.directory + "\\VXPOINT.INI completed!"),
              plan.has(1))
        << booted;
    EXPECT_EQ(has(booted, DRIVE_FOUND), plan.has(1)) << booted;
    EXPECT_EQ(has(pc.bytes_c("AUTOEXEC.BAT"), "/D:MSCD000 /M:8 /D:VXCD001 /D:VXCD002"), plan.has(3));
    // The installer's name merged into the user's MSCDEX call gets the
    // card's drive its letter; the user's own MSCD000 has no driver.
    EXPECT_EQ(has(booted, "Drive E: = Driver VXCD001 unit 0"), plan.has(1) && plan.has(3))
        << booted;
    EXPECT_TRUE(has(booted, "Device driver not found: 'MSCD000'.")) << booted;
    EXPECT_EQ(has(booted, BOARD_FOUND), plan.has(2)) << booted;
    std::string others = booted;
    for (size_t at; (at = others.find("Device driver not found: '")) != std::string::npos;)
        others.erase(at, others.find('\n', at) - at);
    EXPECT_FALSE(has(others, "not found")) << booted;

    if (plan.has(1) && plan.has(3)) {
        // The whole chain: the demo disc read on E: after the boot.
        const std::string e =
            pc.boot_then_prompt("\"DIR E:\",Enter,\"TYPE E:\\README.TXT\",Enter,\"EXIT\",Enter").out;
        for (const char* line : {" Volume in drive E is VX_DEMO_CD", " Directory of E:\\",
                                 "DOCS             <DIR>", "README   TXT"})
            EXPECT_TRUE(has(e, line)) << line << "\n" << e;
        std::ifstream readme(std::string(VX_SOURCE_DIR) + "/dist/cdrom/README.TXT",
                             std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(readme)), {});
        std::string shown;
        for (char c : text)
            if (c != '\r') shown += c;
        EXPECT_TRUE(has(e, shown)) << e;
    }

    const auto asked = pc.uninstall("", plan.directory);
    EXPECT_TRUE(asked.keys_exhausted);
    EXPECT_TRUE(on_screen(asked, "Do you want to continue  <Y/N> ?")) << screen_text(asked);
    EXPECT_TRUE(pc.exists_c(plan.folder() + "\\UNINST.TXT")) << "nothing undone before the answer";

    const auto done = pc.uninstall("Y", plan.directory);
    EXPECT_TRUE(on_screen(done, "UNINSTALL successfully completed")) << screen_text(done);
    expect_uninstalled(pc, plan);

    const std::string again = pc.boot().out;
    for (const char* gone : {CARD_FOUND, DRIVE_FOUND, BOARD_FOUND, "VXCDROM"})
        EXPECT_FALSE(has(again, gone)) << again;
    EXPECT_TRUE(has(again, "Good morning.")) << "the user's AUTOEXEC.BAT still runs";
}

INSTANTIATE_TEST_SUITE_P(Demo, Lifecycle, ::testing::ValuesIn(kRounds),
                         [](const auto& info) { return std::string(info.param.name); });

// The CD-ROM driver looks for the drive where the enabler maps the card: with
// the enabler's line taken out of CONFIG.SYS, nothing answers there.
TEST(Boot, WithoutTheEnablerTheDriveIsNotFound) {
    DemoPc pc;
    ASSERT_NO_FATAL_FAILURE(install(pc, {1, '1', "1"}));
    std::vector<std::string> config;
    for (const auto& line : pc.lines_c("CONFIG.SYS"))
        if (line.find("VXPOINT.EXE") == std::string::npos) config.push_back(line);
    pc.write_c("CONFIG.SYS", config);

    const std::string booted = pc.boot().out;
    EXPECT_FALSE(has(booted, CARD_FOUND)) << booted;
    EXPECT_TRUE(has(booted, NO_DRIVE)) << booted;
}

// With the system booted (the CD-ROM driver resident, named by its /D:
// switch), the driver's file is a file: COPY reads it and UNINST, run from
// AUTOEXEC.BAT, deletes it. Under its own name VXCDROM the device would hide it.
TEST(Boot, TheResidentCdromDriverLeavesItsFileAFile) {
    DemoPc pc;
    ASSERT_NO_FATAL_FAILURE(install(pc, {1, '1', "13"}));
    const std::string driver = pc.bytes_c("VX\\VXCDROM.SYS");
    ASSERT_FALSE(driver.empty());
    std::vector<std::string> autoexec = pc.lines_c("AUTOEXEC.BAT");
    for (const char* line : {"COPY C:\\VX\\VXCDROM.SYS C:\\CDROM.CPY", "CD \\VX", "UNINST.EXE"})
        autoexec.push_back(line);
    pc.write_c("AUTOEXEC.BAT", autoexec);

    const auto booted = pc.boot("Y,Enter");
    EXPECT_TRUE(has(booted.out, DRIVE_FOUND)) << booted.out;
    EXPECT_TRUE(has(booted.out, "VXCDROM: device name VXCD001")) << booted.out;
    EXPECT_TRUE(pc.bytes_c("CDROM.CPY") == driver) << "the copy is the driver's file\n"
                                                   << booted.out;
    EXPECT_FALSE(pc.exists_c("VX\\VXCDROM.SYS")) << "UNINST deleted it";
    EXPECT_FALSE(pc.exists_c("VX"));
}

// The enabler's line names no socket, so a card in socket B is found at boot
// as one in socket A is (the manual promises "socket A or B").
TEST(Boot, CardInSocketBIsFound) {
    DemoPc pc;
    pc.set("socket A", "card", "none");
    for (const auto& [key, value] :
         std::vector<std::pair<std::string, std::string>>{{"card", "in"},
                                                          {"manufacturer", "VANTREX"},
                                                          {"product", "PCCARD-IDE Adapter"},
                                                          {"info", "ATAPI CD-ROM"},
                                                          {"version", "4.1"},
                                                          {"model", "VANTREX CD-ROM CDR-8X"}})
        pc.set("socket B", key, value);
    ASSERT_NO_FATAL_FAILURE(install(pc, {1, '1', "1"}));
    const std::string booted = pc.boot().out;
    EXPECT_TRUE(has(booted, CARD_FOUND)) << booted;
    EXPECT_TRUE(has(booted, DRIVE_FOUND)) << booted;
}

// A second installation over the first, then one uninstallation: the entries
// stand once after the second run, each with one comment line (the earlier
// run's comments go with its entries), and are gone after the uninstallation,
// the switches in the user's MSCDEX call too.
TEST(InstallTwice, UninstallOnce) {
    DemoPc pc;
    Texts texts{pc.disk1()};
    const Plan first{2, '1', "1345"}, second{1, '1', "1345"};
    ASSERT_NO_FATAL_FAILURE(install(pc, first));
    ASSERT_NO_FATAL_FAILURE(install(pc, second));

    const auto config = pc.lines_c("CONFIG.SYS");
    for (const char* entry : {"VXPOINT.EXE", "VXCDROM.SYS"})
        EXPECT_EQ(std::count_if(config.begin(), config.end(),
                                [&](const std::string& l) { return has(l, entry); }),
                  2)
            << entry << ": its line and its comment";
    const auto autoexec = pc.lines_c("AUTOEXEC.BAT");
    EXPECT_EQ(std::count(autoexec.begin(), autoexec.end(), std::string(MERGED_MSCDEX)), 1)
        << "the switch is merged into the user's call once";
    EXPECT_EQ(std::count(autoexec.begin(), autoexec.end(), std::string("@SET VXCD=C:\\VX")), 1);
    EXPECT_EQ(pc.lines_c("WINDOWS\\SYSTEM.INI"),
              system_ini_after(pc.seed_lines("WINDOWS\\SYSTEM.INI")))
        << "the option word once";

    const std::string booted = pc.boot().out;
    EXPECT_TRUE(has(booted, DRIVE_FOUND)) << "the CD-ROM driver still loads after the enabler\n"
                                          << booted;

    ASSERT_EQ(pc.uninstall().status, 0);
    expect_user_lines_back(pc, second, "CONFIG.SYS", pc.seed_lines("CONFIG.SYS"));
    expect_user_lines_back(pc, second, "AUTOEXEC.BAT", pc.seed_lines("AUTOEXEC.BAT"));
    EXPECT_FALSE(pc.exists_c("VX"));
    // The second run found the option word in place and so did not log it; the
    // log of the first run was replaced by the second's, so the word stays.
    EXPECT_EQ(pc.lines_c("WINDOWS\\SYSTEM.INI"),
              system_ini_after(pc.seed_lines("WINDOWS\\SYSTEM.INI")));
}

// A PC whose AUTOEXEC.BAT has no MSCDEX call of its own: the installation
// inserts one with both drivers' names, and the uninstallation takes it out again.
TEST(Mscdex, CallInsertedWhereTheUserHadNoneGoesWithTheUninstallation) {
    DemoPc pc;
    std::vector<std::string> user;
    for (const auto& line : pc.seed_lines("AUTOEXEC.BAT"))
        if (line != USER_MSCDEX) user.push_back(line);
    pc.write_c("AUTOEXEC.BAT", user);
    const Plan plan{1, '1', "13"};
    ASSERT_NO_FATAL_FAILURE(install(pc, plan));
    const auto autoexec = pc.lines_c("AUTOEXEC.BAT");
    EXPECT_EQ(std::count(autoexec.begin(), autoexec.end(),
                         std::string("C:\\DOS\\MSCDEX.EXE /D:VXCD001 /M:10 /D:VXCD002")),
              1);
    // The call gives the card's drive the first free letter; no board
    // driver named VXCD002 is loaded on this PC.
    const std::string booted = pc.boot().out;
    EXPECT_TRUE(has(booted, "Drive D: = Driver VXCD001 unit 0")) << booted;
    EXPECT_TRUE(has(booted, "Device driver not found: 'VXCD002'.")) << booted;

    ASSERT_EQ(pc.uninstall().status, 0);
    std::vector<std::string> kept;
    for (const auto& line : pc.lines_c("AUTOEXEC.BAT")) {
        EXPECT_EQ(line.find("MSCDEX"), std::string::npos) << "left behind: " << line;
        if (!line.empty()) kept.push_back(line);
    }
    EXPECT_EQ(kept, user);
}

// Answering "No" to the changes with the user's MSCDEX call in AUTOEXEC.BAT:
// the record says to add each switch to that call, and names no MSCDEX.EXE
// in the installation directory, where there is none.
TEST(ChangeRecord, TellsTheSwitchesForTheUsersMscdexCall) {
    DemoPc pc;
    Texts texts{pc.disk1()};
    Plan plan{1, '2', "13", Startup::record_only};
    const auto r = pc.run(INSTALLER, installation(plan).list());
    ASSERT_FALSE(r.keys_exhausted) << screen_text(r);
    ASSERT_EQ(r.status, 3);
    std::string record = pc::cp437_to_utf8(pc.bytes_c("VX\\CHANGES.VX"));
    std::erase(record, '\r');
    EXPECT_EQ(record, change_record(plan, texts));
    EXPECT_EQ(record.find("C:\\VX\\MSCDEX.EXE"), std::string::npos) << record;
    EXPECT_EQ(pc.bytes_c("AUTOEXEC.BAT"), pc.seed_bytes("AUTOEXEC.BAT"));
}

}  // namespace
}  // namespace life
