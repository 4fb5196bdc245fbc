// A virtual PC with drives C: and D: in a fresh temporary folder, and helpers
// to put files on them and run command lines as a user would.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "pc/front/headless.h"
#include "pc/machine/machine.h"

namespace shell_test {

// Test programs and drivers, registered once (tags "T-...").
void register_test_programs();

class ShellTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Extra machine-file text (sections) before the machine is built.
    virtual std::string extra_ini() const { return ""; }

    // Host file of a DOS path "C:\DIR\NAME" (names as stored: upper case).
    std::filesystem::path host(const std::string& dos_path) const;
    void write(const std::string& dos_path, const std::string& bytes);
    void write(const std::string& dos_path, const std::vector<uint8_t>& bytes);
    std::string read(const std::string& dos_path) const;
    bool exists(const std::string& dos_path) const;
    // An EXE image for the registered program `tag`.
    void put_program(const std::string& dos_path, const std::string& tag);

    pc::RunResult run(const std::string& line, const std::string& keys = "");
    pc::RunResult boot(const std::string& keys = "");

    pc::Machine& machine() { return *machine_; }

    std::filesystem::path root_;
    std::unique_ptr<pc::Machine> machine_;
};

}  // namespace shell_test
