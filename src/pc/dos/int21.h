// Inside the int 21h file services: the system file table entry and the
// function groups, one module each (int21_console, int21_handles, int21_dirs,
// int21_find, int21_time).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "pc/cpu/regs.h"
#include "pc/dos/int21_files.h"

namespace dos {
struct FILE;
}

namespace pc {

class Dos;

struct DosFileServices::Entry {
    enum class Kind { file, nul, con, device };
    dos::FILE* f = nullptr;
    Kind kind = Kind::file;
    bool borrowed = false;    // the stream belongs to whoever gave it
    bool no_inherit = false;  // open mode bit 7: EXEC leaves it out
    uint8_t access = 2;       // 0 read, 1 write, 2 both
    int users = 0;            // JFT slots that name this entry
    int drive = 0;            // of a file, 0 = A:
    std::string path;         // full DOS path of a file
    bool written = false;
    bool created = false;  // by 3Ch: the old file goes at close
    uint16_t created_time = 0, created_date = 0;
    std::optional<uint32_t> stamp;    // 57h 01h: date << 16 | time, set at close
    bool read_only_at_close = false;  // 3Ch with the read-only attribute
    bool raw = false;                 // IOCTL 01h: a device in binary mode
    bool device() const { return kind != Kind::file; }
};

// DOS error codes that the layer's DosError does not name.
namespace doserr {
constexpr uint16_t invalid_function = 0x01, file_not_found = 0x02, path_not_found = 0x03,
                   too_many_open = 0x04, access_denied = 0x05, invalid_handle = 0x06,
                   invalid_access = 0x0C, invalid_data = 0x0D, invalid_drive = 0x0F,
                   no_more_files = 0x12, disk_full = 0x27, file_exists = 0x50;
}

// One call: the registers, the process and the services answering it.
class Int21 {
  public:
    Int21(DosFileServices& s, cpu::Regs& r, DosProcess& p) : s_(s), r_(r), p_(p) {}

    bool console();  // 01h-0Ch
    bool handles();  // 3Ch-46h, 57h
    bool dirs();     // 0Eh, 19h, 36h, 39h-3Bh, 47h, 56h
    bool find();     // 1Ah, 2Fh, 4Eh, 4Fh
    bool time();     // 2Ah-2Dh
    bool error();    // 59h

  private:
    using Entry = DosFileServices::Entry;

    Dos& dos();
    cpu::Memory& mem() { return s_.mem_; }
    // Carry and AX from a code; the code is remembered for 59h.
    void fail(uint16_t code);
    // The layer's reason for its last failure, or `fallback` when it gave none.
    void fail_layer(uint16_t fallback);
    std::string path_at(uint16_t seg, uint16_t off) { return mem().read_string(seg, off); }

    // Handles of the current process.
    Entry* entry(int h) { return s_.entry(p_.psp, h); }
    // Reads from / writes to a handle as 3Fh / 40h do; nullopt with the error set.
    std::optional<uint16_t> read_handle(int h, uint32_t addr, uint16_t n);
    std::optional<uint16_t> write_handle(int h, uint32_t addr, uint16_t n);
    bool write_bytes(Entry& e, const char* data, uint16_t n, uint16_t* done);
    // Console: standard input one character (keyboard or redirected file) and
    // standard output.
    int stdin_char(bool wait);
    bool stdin_ready();
    void stdout_bytes(const char* data, size_t n);
    void stdout_char(char c) { stdout_bytes(&c, 1); }
    std::string read_line(size_t max, bool echo_to_stdout);
    void buffered_input();

    bool open_file(bool create, bool must_be_new = false);
    void ioctl();
    void seek();
    void file_date();
    void attributes();

    DosFileServices& s_;
    cpu::Regs& r_;
    DosProcess& p_;
};

}  // namespace pc
