// The CPU state and the 1 MB memory as the interrupt services see them. An
// interrupt hook receives the registers, works on them and on memory, and the
// CPU resumes with what it left there. Shared by the CPU (src/pc/cpu) and the
// services written over the layer (src/pc/dos int 21h, src/pc/bios int 10h...).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pc::cpu {

namespace flag {
constexpr uint32_t CARRY = 0x0001;
constexpr uint32_t ZERO = 0x0040;
constexpr uint32_t INTERRUPT = 0x0200;
constexpr uint32_t DIRECTION = 0x0400;
}  // namespace flag

struct Regs {
    uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0, esi = 0, edi = 0, ebp = 0, esp = 0;
    uint32_t eip = 0, eflags = 0x0202;
    uint16_t cs = 0, ds = 0, es = 0, ss = 0, fs = 0, gs = 0;

    uint16_t ax() const { return uint16_t(eax); }
    uint16_t bx() const { return uint16_t(ebx); }
    uint16_t cx() const { return uint16_t(ecx); }
    uint16_t dx() const { return uint16_t(edx); }
    uint16_t si() const { return uint16_t(esi); }
    uint16_t di() const { return uint16_t(edi); }
    uint16_t bp() const { return uint16_t(ebp); }
    uint16_t sp() const { return uint16_t(esp); }
    uint16_t ip() const { return uint16_t(eip); }
    uint8_t al() const { return uint8_t(eax); }
    uint8_t ah() const { return uint8_t(eax >> 8); }
    uint8_t bl() const { return uint8_t(ebx); }
    uint8_t bh() const { return uint8_t(ebx >> 8); }
    uint8_t cl() const { return uint8_t(ecx); }
    uint8_t ch() const { return uint8_t(ecx >> 8); }
    uint8_t dl() const { return uint8_t(edx); }
    uint8_t dh() const { return uint8_t(edx >> 8); }

    static void set16(uint32_t& r, uint16_t v) { r = (r & 0xFFFF0000u) | v; }
    static void set_lo(uint32_t& r, uint8_t v) { r = (r & 0xFFFFFF00u) | v; }
    static void set_hi(uint32_t& r, uint8_t v) { r = (r & 0xFFFF00FFu) | uint32_t(v) << 8; }
    void set_ax(uint16_t v) { set16(eax, v); }
    void set_bx(uint16_t v) { set16(ebx, v); }
    void set_cx(uint16_t v) { set16(ecx, v); }
    void set_dx(uint16_t v) { set16(edx, v); }
    void set_si(uint16_t v) { set16(esi, v); }
    void set_di(uint16_t v) { set16(edi, v); }
    void set_al(uint8_t v) { set_lo(eax, v); }
    void set_ah(uint8_t v) { set_hi(eax, v); }
    void set_bl(uint8_t v) { set_lo(ebx, v); }
    void set_bh(uint8_t v) { set_hi(ebx, v); }
    void set_cl(uint8_t v) { set_lo(ecx, v); }
    void set_ch(uint8_t v) { set_hi(ecx, v); }
    void set_dl(uint8_t v) { set_lo(edx, v); }
    void set_dh(uint8_t v) { set_hi(edx, v); }

    bool carry() const { return eflags & flag::CARRY; }
    void set_carry(bool on) { eflags = on ? (eflags | flag::CARRY) : (eflags & ~flag::CARRY); }
    void set_zero(bool on) { eflags = on ? (eflags | flag::ZERO) : (eflags & ~flag::ZERO); }
    // The DOS way to fail: carry set, the error code in AX.
    void fail(uint16_t code) {
        set_carry(true);
        set_ax(code);
    }
    void ok() { set_carry(false); }
};

constexpr uint32_t linear(uint16_t seg, uint16_t off) { return (uint32_t(seg) << 4) + off; }

// Physical memory: 1 MB plus the HMA (10FFEFh is the last byte). Addresses are
// linear; the CPU's view and the services' view are the same bytes. Regions
// that belong to devices (the text page, the socket controller's window) are
// routed by the implementation.
class Memory {
  public:
    static constexpr uint32_t SIZE = 0x110000;

    virtual uint8_t read8(uint32_t addr) = 0;
    virtual void write8(uint32_t addr, uint8_t v) = 0;
    virtual void read(uint32_t addr, void* dst, size_t n);  // byte by byte unless overridden
    virtual void write(uint32_t addr, const void* src, size_t n);

    uint16_t read16(uint32_t a) { return uint16_t(read8(a) | read8(a + 1) << 8); }
    void write16(uint32_t a, uint16_t v) {
        write8(a, uint8_t(v));
        write8(a + 1, uint8_t(v >> 8));
    }
    uint32_t read32(uint32_t a) { return read16(a) | uint32_t(read16(a + 2)) << 16; }
    void write32(uint32_t a, uint32_t v) {
        write16(a, uint16_t(v));
        write16(a + 2, uint16_t(v >> 16));
    }
    // An ASCIIZ string at seg:off, at most `max` bytes (DOS paths: 128).
    std::string read_string(uint16_t seg, uint16_t off, size_t max = 128);
    // A '$'-terminated string (function 09h), at most `max` bytes.
    std::string read_dollar(uint16_t seg, uint16_t off, size_t max = 65536);

  protected:
    ~Memory() = default;
};

// Plain RAM with nothing routed: for the services' unit tests and as the base
// of the machine's memory.
class PlainMemory : public Memory {
  public:
    PlainMemory();
    ~PlainMemory();
    PlainMemory(const PlainMemory&) = delete;
    PlainMemory& operator=(const PlainMemory&) = delete;
    uint8_t read8(uint32_t addr) override { return addr < SIZE ? bytes_[addr] : 0xFF; }
    void write8(uint32_t addr, uint8_t v) override {
        if (addr < SIZE) bytes_[addr] = v;
    }
    uint8_t* data() { return bytes_; }

  private:
    uint8_t* bytes_;
};

}  // namespace pc::cpu
