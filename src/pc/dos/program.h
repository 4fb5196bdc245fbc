// A program of the virtual PC: one run of a registered program (or a driver's
// INIT call), with its argument vector, environment and standard output.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "pc/api.h"

namespace pc {

class Machine;

// Thrown by dos::exit; the loader catches it and takes the status.
struct ProgramExit {
    int status;
};

class Program {
  public:
    // `args` is the whole vector, argv[0] included; an empty one becomes {path}.
    Program(Machine& m, std::string path, std::vector<std::string> args,
            std::vector<std::string> env, dos::FILE* std_out);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    Machine& machine() { return machine_; }
    const std::string& path() const { return path_; }  // "A:\VXINST.EXE"
    // argv()[0] is the path; the vector ends with a null entry.
    int argc() const { return int(args_.size()); }
    char** argv() { return argv_.data(); }
    const std::vector<std::string>& args() const { return args_; }
    char** envp() { return envp_.data(); }      // "NAME=value", null-terminated; mutable
    std::vector<std::string> env_copy() const;  // for a child
    dos::FILE* std_out() const { return std_out_; }
    // Redirection of a built-in command swaps the stream; returns the previous one.
    dos::FILE* set_std_out(dos::FILE* f);
    // The command tail as typed (the text after the program name).
    const std::string& tail() const { return tail_; }
    void set_tail(std::string t) { tail_ = std::move(t); }
    // SET: replaces or appends "NAME=value"; an empty value removes the variable.
    void set_env(const std::string& name, const std::string& value);

  private:
    void rebuild_envp();

    Machine& machine_;
    std::string path_;
    std::vector<std::string> args_;
    std::vector<char*> argv_;
    std::vector<std::vector<char>> env_store_;
    std::vector<char*> envp_;
    dos::FILE* std_out_;
    std::string tail_;
    Machine* previous_machine_;  // the machine current before this program
};

// A program's main: returns its exit status (or ends through dos::exit).
using ProgramMain = std::function<int(Program&)>;
// A driver's interrupt routine, called after the strategy routine with the
// request header address saved in the image; it works on the image in memory
// (image_seg:0000 is the device header) and writes status and break address.
using DriverInterrupt = std::function<void(Program&, uint16_t image_seg)>;

// Registered once at start-up under the tag that the program's image carries.
void register_program(const std::string& tag, ProgramMain main);
void register_driver(const std::string& tag, DriverInterrupt interrupt);

// The tag marker inside an image: "\0VXPC-TAG:" + tag + "\0".
std::vector<uint8_t> tag_bytes(const std::string& tag);
// An EXE file (MZ header, no relocations) around a load image, tag appended.
std::vector<uint8_t> make_exe(const std::string& tag, const std::vector<uint8_t>& image,
                              uint16_t ip = 0, uint16_t cs = 0, uint16_t sp = 0, uint16_t ss = 0,
                              uint16_t min_extra = 0, uint16_t max_extra = 0xFFFF);
// The same without the trailing tag, for a load image that carries its tag
// itself (placed by the caller, so the size fields cover it).
std::vector<uint8_t> make_exe_around(const std::vector<uint8_t>& image, uint16_t ip = 0,
                                     uint16_t cs = 0, uint16_t sp = 0, uint16_t ss = 0,
                                     uint16_t min_extra = 0, uint16_t max_extra = 0xFFFF);
// Program code that only ends the program: mov ax, 4C00h; int 21h.
std::vector<uint8_t> exit_stub();
// A strategy routine that stores ES:BX at devhdr::saved_request and returns far:
// mov cs:[0012h], bx; mov cs:[0014h], es; retf.
std::vector<uint8_t> strategy_routine();
// A device-driver file (.SYS: the image starts with the device header) for a
// registered driver with the given 8-character device name.
std::vector<uint8_t> make_sys(const std::string& tag, const std::string& device_name);

}  // namespace pc
