// A DOS on drives in a fresh temporary folder: C: is <tmp>/c; more drives and
// [free] entries can be added to the machine file text before boot().
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "pc/dos/dos.h"
#include "pc/machine/ini.h"

namespace fs = std::filesystem;

class DosTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "vxpc-dos-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        top = tmpl;
        c = top / "c";
        fs::create_directories(c);
    }
    void TearDown() override {
        dos.reset();
        std::error_code ec;
        fs::remove_all(top, ec);
    }

    // `extra` is appended to the machine file: more [drives] lines, [free].
    void boot(const std::string& drives_extra = "", const std::string& rest = "") {
        std::string text = "[drives]\nC = " + c.string() + "\n" + drives_extra + rest;
        dos = std::make_unique<pc::Dos>(pc::Ini::parse(text), [this](const char* d, size_t n) {
            console.append(d, n);
            return true;
        });
    }

    void put(const fs::path& p, const std::string& bytes) {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    static std::string get(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The names in a host folder, sorted, as one text "A B C".
    static std::string names(const fs::path& dir) {
        std::vector<std::string> v;
        for (const auto& e : fs::directory_iterator(dir)) v.push_back(e.path().filename().string());
        std::sort(v.begin(), v.end());
        std::string s;
        for (const auto& n : v) s += (s.empty() ? "" : " ") + n;
        return s;
    }

    // Everything a stream still has to give, through fgets with `n`.
    static std::vector<std::string> lines(dos::FILE* f, int n = 130) {
        std::vector<std::string> out;
        std::vector<char> buf(static_cast<size_t>(n));
        while (f->gets(buf.data(), n)) out.emplace_back(buf.data());
        return out;
    }

    fs::path top, c;
    std::string console;
    std::unique_ptr<pc::Dos> dos;
};
