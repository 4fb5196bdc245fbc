// A virtual PC with drive C: in a fresh temporary folder holding the assembled
// real-mode test programs, and a helper that runs a command line headless.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "pc/front/headless.h"
#include "pc/machine/machine.h"

namespace cpu_test {

class CpuTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    virtual std::string extra_ini() const { return ""; }

    // Copies the assembled program NAME.COM / NAME.SYS to C:\ (as `as_name`).
    void put(const std::string& file, const std::string& as_name = "");
    void write(const std::string& name, const std::string& bytes);
    std::string read(const std::string& name) const;
    pc::RunResult run(const std::string& line, const pc::RunOptions& opt = {});
    pc::Machine& machine() { return *machine_; }
    // Ends the machine and starts another one on the same drives (in the same
    // process, so it gets the RAM and the CPU engine the first one had).
    void new_machine();

    std::filesystem::path root_;
    std::string ini_;
    std::unique_ptr<pc::Machine> machine_;
};

}  // namespace cpu_test
