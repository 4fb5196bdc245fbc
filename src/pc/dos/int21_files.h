// Int 21h at the register level for files, console, drives and directories:
// the functions a program calls with AH, answered by the layer's Dos services
// (confinement, case rules and the atomic replace of created files kept).
// Handles: the job file table (JFT) in each PSP holds indexes into one system
// file table kept here; a handle duplicated or inherited shares its entry, and
// the stream closes when the last handle on it goes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pc/cpu/regs.h"

namespace dos {
struct FILE;
}

namespace pc {

class Machine;

// The current process, owned by the CPU side.
struct DosProcess {
    uint16_t psp;
    uint16_t dta_seg, dta_off;
};

class DosFileServices {
  public:
    // PSP layout of the handle table.
    static constexpr uint16_t kJftOffset = 0x18, kJftSizeOffset = 0x32, kJftPtrOffset = 0x34;
    static constexpr int kJftSize = 20;
    static constexpr uint8_t kUnused = 0xFF;

    // Lives no longer than `m`: what is still open is closed through its Dos.
    DosFileServices(Machine& m, cpu::Memory& mem);
    ~DosFileServices();
    DosFileServices(const DosFileServices&) = delete;
    DosFileServices& operator=(const DosFileServices&) = delete;

    // Answers the function in AH; false (registers untouched) when AH is not
    // one of its functions.
    bool serve(cpu::Regs& r, DosProcess& p);

    // First program: handles 0-4 are CON CON CON AUX PRN, handle 1 is
    // `std_out` instead when given (a redirection or a sink). A stream given
    // here is borrowed: closing its last handle does not close the stream.
    void init_handles(uint16_t psp, dos::FILE* std_out);
    // EXEC: the child's JFT is a copy of the parent's; every entry gains a user.
    void inherit_handles(uint16_t parent_psp, uint16_t child_psp);
    // Process end: every handle of the PSP is closed.
    void close_handles(uint16_t psp);

    // Puts a borrowed stream in handle `h` of `psp` (closing what was there),
    // as the command interpreter does for "<" and ">".
    bool attach(uint16_t psp, int h, dos::FILE* f);
    // The stream behind a handle of `psp`, or null.
    dos::FILE* stream_of(uint16_t psp, int h);

    // The code function 59h reports; the CPU side records its own failures here.
    uint16_t last_error() const { return last_error_; }
    void set_last_error(uint16_t code) { last_error_ = code; }

    struct Entry;  // one open file of the system file table

  private:
    uint32_t jft(uint16_t psp, int* size);  // linear address of the JFT and its size
    Entry* entry(uint16_t psp, int h);
    // A new entry with one user; its index, or -1 when the table is full.
    int add_entry(std::unique_ptr<Entry> e);
    int free_handle(uint16_t psp);  // lowest free JFT slot, or -1
    void set_handle(uint16_t psp, int h, int index);
    void release(int index);            // one user fewer; the last one closes the stream
    void finish_close(const Entry& e);  // date and read-only bit asked for while open
    std::unique_ptr<Entry> open_device(const std::string& name);
    int64_t now() const;  // the PC's clock in host seconds (time_t)

    Machine& m_;
    cpu::Memory& mem_;
    std::vector<std::unique_ptr<Entry>> sft_;
    uint16_t last_error_ = 0;
    std::string con_pending_;     // a line read from CON not yet handed out
    int64_t clock_offset_s_ = 0;  // 2Bh / 2Dh: the PC's clock against the host's
    int64_t start_epoch_s_ = 0;   // host time when the machine's clock read 0

    friend class Int21;  // the function groups (int21_*.cpp)
};

}  // namespace pc
