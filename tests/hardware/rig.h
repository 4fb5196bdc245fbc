// A small virtual PC for the CD board tests: drives A: and C: in a fresh
// temporary folder, a machine file whose [lpt] and [cpu] the test chooses, a
// port trace kept in memory, and the test program HWTEST that runs the body
// the test gives it (plain, or as a step of the installer with its objects and
// a catalogue whose texts are "<ID> TEXT" in upper case).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pc/bus/bus.h"
#include "pc/front/headless.h"
#include "pc/machine/machine.h"

namespace hwtest {

namespace fs = std::filesystem;

struct Access {
    bool write;
    uint16_t port;
    uint8_t value;
};

std::string text_of(const std::string& id);  // "CDB01 TEXT"

class Rig {
  public:
    Rig();
    ~Rig();
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    // The machine file's [lpt] lines and busy-loop cost; read when the machine
    // is built (the first call of machine() or run()).
    std::string lpt = "bios = 378\n";
    uint64_t loop_ns = 1000;

    fs::path folder(char drive) const { return root_ / std::string(1, drive); }
    void write(char drive, const std::string& name, const std::string& text);  // "\n" -> CR LF
    std::string read(char drive, const std::string& name) const;
    bool exists(char drive, const std::string& name) const;

    pc::Machine& machine();
    // Every port access of the runs from now on.
    const std::vector<Access>& trace();

    // Runs `body` inside the program HWTEST (current directory A:\); its return
    // value is the exit status.
    pc::RunResult run(std::function<int()> body, const std::string& keys = "");
    // The same inside an installer run: objects made, catalogue loaded, the
    // temporary directory C:\TEMP and the installation directory C:\VX set.
    pc::RunResult step(std::function<int()> body, const std::string& keys = "");
    pc::RunResult command(const std::string& line, const std::string& keys = "");

  private:
    fs::path root_;
    std::unique_ptr<pc::Machine> machine_;
    std::vector<Access> trace_;
    pc::Bus::Registration observer_;
};

bool screen_has(const pc::RunResult& r, const std::string& text);
// The text on row y from column x on, `length` characters.
std::string screen_at(const pc::RunResult& r, int x, int y, size_t length);

// Writes into the running program's standard output, for the test to read.
void say(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// The control values written to `port + 2`, each run of equal writes once,
// and the number of writes in each run.
struct Run {
    uint8_t value;
    int writes;
};
std::vector<Run> control_runs(const std::vector<Access>& trace, uint16_t base);
// The port bases in the order the search first touched them, counting each
// identify command (the probe of one table entry).
std::vector<uint16_t> probe_order(const std::vector<Access>& trace);

}  // namespace hwtest
