// The peer check of the CD-ROM chain on a real DOS: FreeDOS in QEMU
// (../shared/peers) with VXCDROM.SYS in CONFIG.SYS on QEMU's IDE CD-ROM at
// 170h holding the demo disc, and SHSUCDX giving it a letter. DIR and TYPE
// there show the disc as vxpc's letter shows it: the same names and sizes,
// README.TXT byte for byte. The same driver file on both.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

#include "pc/front/headless.h"
#include "pc/machine/ini.h"

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

void put(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// "NAME EXT size" or "NAME <DIR>" of each entry of a DIR listing, either
// interpreter's.
std::set<std::string> entries(const std::string& dir) {
    std::set<std::string> out;
    static const std::regex line(
        R"(^([A-Z0-9_$~!#%&-]{1,8})(?: +([A-Z0-9_$~!#%&-]{1,3}))? +(<DIR>|[0-9,]+) )");
    size_t start = 0;
    while (start < dir.size()) {
        size_t end = dir.find('\n', start);
        if (end == std::string::npos) end = dir.size();
        std::string l = dir.substr(start, end - start);
        if (!l.empty() && l.back() == '\r') l.pop_back();
        std::smatch m;
        if (std::regex_search(l, m, line) && m[1] != "." && m[1] != "..") {
            std::string size = m[3];
            size.erase(std::remove(size.begin(), size.end(), ','), size.end());
            out.insert(m[1].str() + (m[2].matched ? "." + m[2].str() : "") + " " + size);
        }
        start = end + 1;
    }
    return out;
}

TEST(QemuPeer, FreeDosWithShsucdxReadsTheDemoDiscThroughVxcdrom) {
    const fs::path peers = fs::path(VX_SOURCE_DIR) / ".." / "shared" / "peers";
    const fs::path build = VX_BUILD_DIR;
    const fs::path iso = build / "demo" / "VXDEMO.ISO";
    if (!fs::exists(peers / "qemu_dos.sh") ||
        std::system("command -v qemu-system-i386 >/dev/null") != 0)
        GTEST_SKIP() << "no FreeDOS peer in QEMU here (../shared/peers, qemu-system-x86)";
    ASSERT_TRUE(fs::exists(iso)) << "the build writes the demo disc (genisoimage)";
    char tmpl[] = "/tmp/vx_qemu_cd_XXXXXX";
    const fs::path dir = ::mkdtemp(tmpl);
    put(dir / "in" / "VXCDROM.SYS", slurp(build / "dos" / "VXCDROM.sys"));
    const std::string cmd =
        "'" + (peers / "qemu_dos.sh").string() + "' -o '" + (dir / "out").string() + "' -d '" +
        (dir / "in").string() + "' -d '" + (peers / "dos").string() + "' -i '" + iso.string() +
        "' -t 60 -c 'DEVICE=C:\\VXCDROM.SYS /D:VXCD001' -a 'C:\\SHSUCDX.COM /D:VXCD001\n"
        "DIR D:\\ > C:\\DIR.TXT\nDIR D:\\DOCS > C:\\DIRDOCS.TXT\n"
        "TYPE D:\\README.TXT > C:\\README.TXT' > '" +
        (dir / "run.log").string() + "' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << slurp(dir / "run.log");
    const std::string console = slurp(dir / "out" / "console.txt");
    EXPECT_NE(console.find("VXCDROM: ATAPI drive found at 0170h"), std::string::npos) << console;

    // The same disc on vxpc: the demo card, the real enabler, driver and MSCDEX.
    const fs::path c = dir / "vxpc";
    put(c / "VX" / "VXPOINT.EXE", slurp(build / "dos" / "VXPOINT.exe"));
    put(c / "VX" / "VXPOINT.INI",
        slurp(fs::path(VX_SOURCE_DIR) / "dist" / "disk1" / "VXPOINT.INI"));
    put(c / "VX" / "VXCDROM.SYS", slurp(build / "dos" / "VXCDROM.sys"));
    put(c / "MSCDEX.EXE", slurp(build / "dos" / "MSCDEX.exe"));
    put(c / "CONFIG.SYS",
        "DEVICE=C:\\VX\\VXPOINT.EXE /SA /FC:\\VX\\VXPOINT.INI\r\nDEVICE=C:\\VX\\VXCDROM.SYS "
        "/D:VXCD001\r\n");
    put(c / "AUTOEXEC.BAT", "@ECHO OFF\r\nC:\\MSCDEX.EXE /D:VXCD001\r\n");
    pc::Ini ini = pc::Ini::parse(
        "[drives]\nC = " + c.string() +
        "\n[socket A]\ncard = in\nmodel = VANTREX CD-ROM CDR-8X\ndisc = " + iso.string() + "\n");
    pc::RunOptions opt;
    opt.boot = true;
    opt.prompt_after_boot = true;
    opt.keys = "\"DIR D:\\\",Enter,\"DIR D:\\DOCS\",Enter,\"EXIT\",Enter";
    const std::string vx = pc::run_headless(ini, "", opt).out;
    const size_t docs = vx.find("DIR D:\\DOCS");
    ASSERT_NE(docs, std::string::npos) << vx;

    const std::string dir_txt = slurp(dir / "out" / "C" / "DIR.TXT");
    EXPECT_NE(dir_txt.find("Volume in drive D is VX_DEMO_CD"), std::string::npos) << dir_txt;
    EXPECT_NE(vx.find("Volume in drive D is VX_DEMO_CD"), std::string::npos) << vx;
    EXPECT_EQ(entries(dir_txt), entries(vx.substr(0, docs))) << dir_txt << vx;
    EXPECT_EQ(entries(slurp(dir / "out" / "C" / "DIRDOCS.TXT")), entries(vx.substr(docs)));
    EXPECT_EQ(entries(dir_txt).count("README.TXT 288"), 1u) << dir_txt;
    EXPECT_EQ(entries(dir_txt).count("DOCS <DIR>"), 1u) << dir_txt;
    EXPECT_EQ(entries(slurp(dir / "out" / "C" / "DIRDOCS.TXT")).size(), 2u);
    EXPECT_EQ(slurp(dir / "out" / "C" / "README.TXT"),
              slurp(fs::path(VX_SOURCE_DIR) / "dist" / "cdrom" / "README.TXT"));
    fs::remove_all(dir);
}

}  // namespace
