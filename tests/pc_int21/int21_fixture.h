// A machine on drives in a fresh temporary folder (C: is <tmp>/c), plain
// memory, and the int 21h file services with a first process whose handles
// are set up; calls go straight to DosFileServices::serve.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "pc/cpu/regs.h"
#include "pc/dos/int21_files.h"
#include "pc/front/frontend.h"
#include "pc/machine/ini.h"
#include "pc/machine/machine.h"

namespace fs = std::filesystem;

namespace int21test {

// Keys from a list; standard output on the console collected as text.
class Keys : public pc::Frontend {
  public:
    std::deque<uint16_t> keys;
    std::string out;
    std::optional<uint16_t> wait_key() override {
        if (keys.empty()) return std::nullopt;
        uint16_t k = keys.front();
        keys.pop_front();
        return k;
    }
    std::optional<uint16_t> poll_key() override { return wait_key(); }
    void on_direct_screen() override {}
    void on_stdout(const std::string& t) override { out += t; }
    void present() override {}
    void type(const std::string& s) {
        for (char c : s) keys.push_back(uint16_t(uint8_t(c)));
    }
};

constexpr uint16_t kPsp = 0x1000, kData = 0x2000, kBuf = 0x3000, kDta = 0x4000;

class Int21Test : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "vxpc-int21-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        top = tmpl;
        c = top / "c";
        fs::create_directories(c);
    }
    void TearDown() override {
        svc.reset();
        if (m) m->set_frontend(nullptr);
        m.reset();
        std::error_code ec;
        fs::remove_all(top, ec);
    }

    // `extra` follows the [drives] section: more drives, then other sections.
    void boot(const std::string& extra = "") {
        m = std::make_unique<pc::Machine>(
            pc::Ini::parse("[drives]\nC = " + c.string() + "\n" + extra));
        m->set_frontend(&keys);
        svc = std::make_unique<pc::DosFileServices>(*m, mem);
        svc->init_handles(kPsp, nullptr);
        proc = {kPsp, kDta, 0};
    }

    // Serves one call; the call must be one of the services'.
    pc::cpu::Regs call(pc::cpu::Regs r) {
        EXPECT_TRUE(svc->serve(r, proc)) << "AH " << std::hex << int(r.ah());
        return r;
    }
    static pc::cpu::Regs ax(uint16_t v) {
        pc::cpu::Regs r;
        r.set_ax(v);
        r.ds = kData;
        r.es = kData;
        return r;
    }
    // AX with DS:DX on an ASCIIZ text.
    pc::cpu::Regs with_path(uint16_t a, const std::string& path, uint16_t cx = 0) {
        put_string(kData, 0, path);
        auto r = ax(a);
        r.set_cx(cx);
        return r;
    }
    void put_string(uint16_t seg, uint16_t off, const std::string& s) {
        mem.write(pc::cpu::linear(seg, off), s.c_str(), s.size() + 1);
    }
    std::string bytes(uint16_t seg, uint16_t off, size_t n) {
        std::string s(n, '\0');
        mem.read(pc::cpu::linear(seg, off), s.data(), n);
        return s;
    }

    // Handle calls: the handle or byte count, or minus the DOS error code.
    int result(const pc::cpu::Regs& r) { return r.carry() ? -int(r.ax()) : int(r.ax()); }
    // Other calls: 0, or minus the DOS error code.
    int status(const pc::cpu::Regs& r) { return r.carry() ? -int(r.ax()) : 0; }
    int open(const std::string& path, uint8_t mode) {
        return result(call(with_path(0x3D00 | mode, path)));
    }
    int create(const std::string& path, uint16_t attr = 0) {
        return result(call(with_path(0x3C00, path, attr)));
    }
    int write(int h, const std::string& data) {
        mem.write(pc::cpu::linear(kBuf, 0), data.data(), data.size());
        auto r = ax(0x4000);
        r.set_bx(uint16_t(h));
        r.set_cx(uint16_t(data.size()));
        r.ds = kBuf;
        return result(call(r));
    }
    // The bytes read, or "error N".
    std::string read(int h, uint16_t n) {
        auto r = ax(0x3F00);
        r.set_bx(uint16_t(h));
        r.set_cx(n);
        r.ds = kBuf;
        r = call(r);
        if (r.carry()) return "error " + std::to_string(r.ax());
        return bytes(kBuf, 0, r.ax());
    }
    int close(int h) {
        auto r = ax(0x3E00);
        r.set_bx(uint16_t(h));
        return status(call(r));
    }
    long seek(int h, uint8_t how, int32_t off) {
        auto r = ax(0x4200 | how);
        r.set_bx(uint16_t(h));
        r.set_cx(uint16_t(uint32_t(off) >> 16));
        r.set_dx(uint16_t(off));
        r = call(r);
        return r.carry() ? -long(r.ax()) : long(uint32_t(r.dx()) << 16 | r.ax());
    }

    void put(const fs::path& p, const std::string& data) {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << data;
    }
    static std::string get(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path top, c;
    Keys keys;
    pc::cpu::PlainMemory mem;
    std::unique_ptr<pc::Machine> m;
    std::unique_ptr<pc::DosFileServices> svc;
    pc::DosProcess proc{};
};

}  // namespace int21test
