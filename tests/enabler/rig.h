// A virtual PC for the enabler's tests: C: in a fresh temporary folder with
// VXPOINT.EXE and VXPOINT2.EXE in C:\VX, a socket controller whose sockets the
// test describes, and a log of every controller port access.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "apps/programs.h"
#include "enabler/vpc.h"
#include "pc/bus/bus.h"
#include "pc/front/headless.h"
#include "pc/machine/ini.h"
#include "pc/machine/machine.h"

namespace enablertest {

namespace fs = std::filesystem;

// The demo card as the machine file describes it.
inline const char DEMO_CARD[] =
    "card = in\nmanufacturer = VANTREX\nproduct = PCCARD-IDE Adapter\ninfo = ATAPI CD-ROM\n"
    "version = 4.1\nmodel = VANTREX CD-ROM CDR-8X\n";

struct Access {
    bool write;
    uint16_t port;
    uint8_t value;
};

// (register index, value) as written to or read from the data port.
using RegAccess = std::pair<uint8_t, uint8_t>;

class Rig : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "vx-enabler-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        top = tmpl;
        c = top / "c";
        fs::create_directories(c / "VX");
        apps::register_all();
        put_exe("VXPOINT");
        put_exe("VXPOINT2");
    }
    void TearDown() override {
        observer.release();
        machine.reset();
        std::error_code ec;
        fs::remove_all(top, ec);
    }

    // The machine file beyond [drives]: sockets, [pcic].
    void sockets(const std::string& a, const std::string& b = "", const std::string& pcic = "") {
        std::string text = "[drives]\nC = " + c.string() + "\n";
        if (!pcic.empty()) text += "[pcic]\n" + pcic;
        if (!a.empty()) text += "[socket A]\n" + a;
        if (!b.empty()) text += "[socket B]\n" + b;
        observer.release();  // it belongs to the old machine's bus
        machine.reset();
        machine = std::make_unique<pc::Machine>(pc::Ini::parse(text));
        base = 0x3E0;
        log.clear();
        observer = machine->bus().observe_ports([this](bool w, uint16_t port, uint8_t v) {
            log.push_back({w, port, v});
        });
    }

    // A DOS text file on C: ("VX\\VXPOINT.INI"), lines ending in CR LF.
    void put_c(const std::string& name, const std::string& text) {
        std::string dos;
        for (char ch : text) {
            if (ch == '\n') dos += '\r';
            dos += ch;
        }
        std::string host = name;
        for (char& ch : host)
            if (ch == '\\') ch = '/';
        std::ofstream(c / host, std::ios::binary) << dos;
    }

    pc::RunResult run(const std::string& command, const std::string& keys = "", bool boot = false) {
        if (!machine) sockets(DEMO_CARD);
        log.clear();
        pc::RunOptions opt;
        opt.keys = keys;
        opt.cd = "C:\\";
        opt.boot = boot;
        return pc::run_headless_on(*machine, command, opt);
    }

    // Controller register through the ports, as another program would see it.
    uint8_t reg(uint8_t index) {
        machine->bus().out(base, index);
        return machine->bus().in(uint16_t(base + 1));
    }
    void set_reg(uint8_t index, uint8_t value) {
        machine->bus().out(base, index);
        machine->bus().out(uint16_t(base + 1), value);
    }
    uint8_t in(uint16_t port) { return machine->bus().in(port); }
    void out(uint16_t port, uint8_t value) { machine->bus().out(port, value); }
    uint8_t mem(uint32_t address) { return machine->bus().read(address); }

    // The data-port writes of the last run, with the index each one went to.
    std::vector<RegAccess> writes(uint16_t index_port = 0x3E0) const {
        return data_accesses(index_port, true);
    }
    std::vector<RegAccess> data_accesses(uint16_t index_port, bool write) const {
        std::vector<RegAccess> out;
        uint8_t index = 0;
        for (const Access& a : log) {
            if (a.write && a.port == index_port)
                index = a.value;
            else if (a.port == index_port + 1 && a.write == write)
                out.push_back({index, a.value});
        }
        return out;
    }

    // The drive's model text through IDENTIFY PACKET DEVICE at the task file.
    std::string identify_model(uint16_t task = 0x170) {
        out(uint16_t(task + 7), 0xA1);
        std::string bytes;
        for (int i = 0; i < 512; ++i) bytes += char(in(task));
        std::string model;
        for (int w = 27; w <= 46; ++w) {
            model += bytes[size_t(2 * w + 1)];
            model += bytes[size_t(2 * w)];
        }
        while (!model.empty() && model.back() == ' ') model.pop_back();
        return model;
    }

    fs::path top, c;
    std::unique_ptr<pc::Machine> machine;
    pc::Bus::Registration observer;
    std::vector<Access> log;
    uint16_t base = 0x3E0;

  private:
    void put_exe(const char* tag) {
        auto bytes = vxpoint::exe_bytes(tag);
        std::ofstream(c / "VX" / (std::string(tag) + ".EXE"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
};

// Everything from the first occurrence of `from` on; "" when it is missing.
inline std::string after(const std::string& text, const std::string& from) {
    size_t at = text.find(from);
    return at == std::string::npos ? "" : text.substr(at);
}

inline bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

inline int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

}  // namespace enablertest
