// One virtual PC: its machine file, bus, BIOS pieces, DOS and devices. Built
// from a machine file (or the built-in demo PC); lives for one vxpc run.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "pc/machine/ini.h"

namespace pc {

class Bus;
class Screen;
class Keyboard;
class Clock;
class Speaker;
class Dos;
class Frontend;
class Program;
class Device;
class Kernel;
class AtapiDrive;
struct Settings;

class Machine {
  public:
    // Builds everything the machine file names; throws IniError / runtime_error
    // with a clear message for a bad file.
    explicit Machine(Ini ini);
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    const Ini& ini() const { return ini_; }
    // The BIOS-side settings read from the machine file (video, cpu, windows).
    const Settings& settings() const { return *settings_; }
    Bus& bus() { return *bus_; }
    Screen& screen() { return *screen_; }
    Keyboard& keyboard() { return *keyboard_; }
    Clock& clock() { return *clock_; }
    Speaker& speaker() { return *speaker_; }
    Dos& dos() { return *dos_; }
    // DOS on the CPU, made when the first program without a tag runs.
    Kernel& kernel();

    // The front-end that shows the screen and supplies keys (terminal or
    // headless); the machine does not own it.
    void set_frontend(Frontend* f) { frontend_ = f; }
    Frontend* frontend() const { return frontend_; }

    // The CD-ROM drive of the first card, for the disc keys (null: none).
    AtapiDrive* disc_drive() const { return disc_drive_; }
    void set_disc_drive(AtapiDrive* d) { disc_drive_ = d; }

    // The programs running now, innermost last (the loader pushes and pops).
    std::vector<Program*>& running() { return running_; }

    // The DOS version text that VER prints ([dos] version).
    std::string dos_version() const;
    // The environment of the first program: [environment] of the machine file,
    // then the --set values ("NAME=value").
    std::vector<std::string> initial_environment() const;
    // A --set value "NAME=value" (an empty value removes NAME), applied after
    // the machine file's [environment].
    void add_environment(const std::string& name_value);
    // DOS standard output on the screen: teletype (scrolls), and the front-end
    // sees it (a headless run copies it to the host's standard output).
    void console_output(const char* data, size_t n);

  private:
    Ini ini_;
    std::unique_ptr<Settings> settings_;
    std::unique_ptr<Bus> bus_;
    std::unique_ptr<Clock> clock_;
    std::unique_ptr<Screen> screen_;
    std::unique_ptr<Keyboard> keyboard_;
    std::unique_ptr<Speaker> speaker_;
    std::unique_ptr<Dos> dos_;
    std::unique_ptr<Kernel> kernel_;
    std::vector<std::unique_ptr<Device>> devices_;
    Frontend* frontend_ = nullptr;
    AtapiDrive* disc_drive_ = nullptr;
    std::vector<Program*> running_;
    std::vector<std::string> extra_env_;
    bool pending_cr_ = false;  // a CR whose LF may follow in the next write
};

// The built-in demo PC of the build tree: A: the demo distribution disk set,
// C: a folder that persists between runs (seeded on first use), a socket
// controller at 3E0h with the demo card in socket A, LPT1 at 378h with a CD board.
Ini demo_machine_ini();
// The same PC with drive A: on the disk set `drive_a` ("DIR;DIR2") and C: on
// the folder `drive_c`; nothing is seeded or created (tests run on copies).
Ini demo_machine_ini(const std::string& drive_a, const std::string& drive_c);

}  // namespace pc
