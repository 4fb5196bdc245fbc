// What the enabler needs from the machine it runs on, and nothing more: port
// bytes, far-memory bytes (the card's window), console output, one key without
// echo, a millisecond delay, the settings file line by line and the video mode
// switch. The logic is written against this alone, so the same source serves
// the virtual PC and a real DOS build.
#pragma once

#include <cstdarg>
#include <cstdint>

namespace vxpoint {

class Platform {
  public:
    virtual uint8_t inp(uint16_t port) = 0;
    virtual void outp(uint16_t port, uint8_t value) = 0;
    virtual uint8_t peekb(uint16_t seg, uint16_t off) = 0;
    virtual void pokeb(uint16_t seg, uint16_t off, uint8_t value) = 0;

    virtual void vprint(const char* fmt, va_list ap) = 0;  // standard output
    virtual int getch() = 0;                               // one key, no echo
    virtual void delay(unsigned ms) = 0;

    // The settings file: one open at a time, read in text mode.
    virtual bool open_settings(const char* name) = 0;
    virtual char* read_line(char* buf, int n) = 0;  // at most n - 1 characters; null at the end
    virtual void close_settings() = 0;

    virtual void lines_43_50() = 0;  // 43 lines on EGA, 50 on VGA

    void print(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

  protected:
    ~Platform() = default;
};

inline void Platform::print(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vprint(fmt, ap);
    va_end(ap);
}

}  // namespace vxpoint
