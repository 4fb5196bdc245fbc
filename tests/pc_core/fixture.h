// Small helpers of the core tests: a host folder that goes away, a front-end
// that hands out a fixed list of keys, a machine built from INI text.
#pragma once

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "pc/front/frontend.h"
#include "pc/machine/ini.h"

namespace pctest {

class TempDir {
  public:
    TempDir() {
        char tmpl[] = "/tmp/vx_pc_core_XXXXXX";
        path_ = ::mkdtemp(tmpl);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path sub(const std::string& name) const {
        std::filesystem::create_directories(path_ / name);
        return path_ / name;
    }

  private:
    std::filesystem::path path_;
};

inline void write_file(const std::filesystem::path& p, const std::string& bytes) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

class ListFrontend : public pc::Frontend {
  public:
    std::deque<uint16_t> keys;   // handed out by wait_key
    std::deque<uint16_t> typed;  // already typed: poll_key sees them
    int waits = 0;
    std::string out;
    int direct = 0;

    std::optional<uint16_t> wait_key() override {
        ++waits;
        if (!typed.empty()) return take(typed);
        if (keys.empty()) return std::nullopt;
        return take(keys);
    }
    std::optional<uint16_t> poll_key() override {
        if (typed.empty()) return std::nullopt;
        return take(typed);
    }
    void on_direct_screen() override { ++direct; }
    void on_stdout(const std::string& t) override { out += t; }
    void present() override {}

  private:
    static uint16_t take(std::deque<uint16_t>& q) {
        uint16_t k = q.front();
        q.pop_front();
        return k;
    }
};

}  // namespace pctest
