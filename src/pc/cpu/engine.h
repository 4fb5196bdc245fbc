// The engines behind the CPU: a Unicorn instance with the machine's RAM mapped
// straight, the device windows and the hooks. Opening one and translating a
// program costs far more than running it, so engines are pooled with the RAM
// buffer they are mapped onto (Bus::RamUser) and a new Cpu over the same
// buffer takes a free one, translated code and all.
//
// Translated code must never outlive the bytes it came from. The engine
// itself drops code that the CPU overwrites; for everything else the engine
// keeps a map of the 256-byte chunks that hold code it ran, and
//  - host writes noted by the bus are dropped from the code before the CPU
//    resumes (drop_written),
//  - when the CPU stops, the chunks that hold code are copied aside (settle),
//  - before it runs again they are compared with that copy and what changed
//    is dropped (recheck): a new program loaded, a new machine on the buffer.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "pc/bus/bus.h"

struct uc_struct;
struct uc_context;

namespace pc::cpu {

class Cpu;

// Throws CpuFault naming `what` when an engine call returned `error` (a uc_err).
void check(int error, const char* what);

class Engine {
  public:
    static constexpr uint32_t window_base = 0xC0000, window_end = 0xF0000;

    explicit Engine(uint8_t* ram);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    uc_struct* uc() const { return uc_; }
    // The registers, control registers and descriptor tables as uc_open left them.
    void reset();
    // The engine keeps the last exception it raised (a divide error, say) to
    // make a double fault of the next one until it delivers an interrupt
    // itself, which it never does here: the CPU's hook delivers them. Called
    // once the CPU has entered the vector, so that the program's next divide
    // error is a divide error again. False where the engine's mark was not
    // found (see engine.cpp).
    bool forget_exception();

    // The block hook's part: the chunks of a block that runs hold code, and
    // so do its 16-byte granules (the engine's store path skips the check
    // for self-modifying code on a store that hits no granule with code).
    void ran(uint64_t address, uint32_t size) {
        if (address == last_block_) return;
        last_block_ = address;
        const uint64_t end = address + (size ? size : 16) - 1;
        const uint64_t first = address >> fine_shift, last = end >> fine_shift;
        // A granule's mark goes with its chunk's (drop): both ends marked, the
        // chunks between them may still have lost theirs when there are any.
        if (last >= fine_granules || (end >> shift) - (address >> shift) > 1 || !fine(first) ||
            !fine(last))
            mark(address, end);
    }
    // Drops code in the chunks the bus noted as written by the host, and
    // code in the areas the host writes straight (the BIOS data area, video
    // memory), if any is there; clears the bus's notes.
    void drop_written(Bus& bus) {
        if (!bus.written().empty() || straight_code_) drop_noted(bus);
    }
    // The CPU stopped: copies the chunks that hold code aside.
    void settle();
    // Drops the code of every chunk that changed since settle().
    void recheck();

    Cpu* owner = nullptr;
    void* pool = nullptr;  // the engines of the same RAM buffer

  private:
    // The bus's chunks of RAM, which are the ones it notes host writes in.
    static constexpr unsigned shift = Bus::chunk_shift, chunk = Bus::chunk;
    static constexpr uint32_t ram_size_ = Bus::ram_size;
    static constexpr unsigned fine_shift = 4;
    static constexpr uint64_t fine_granules = ram_size_ >> fine_shift;
    void drop_noted(Bus& bus);
    void mark(uint64_t first, uint64_t last);
    bool fine(uint64_t g) const { return fine_[g / 64] >> (g % 64) & 1; }
    // Drops the code of chunks first..last-1 and forgets that they held any.
    void drop(unsigned first, unsigned last);
    uc_struct* uc_ = nullptr;
    uc_context* fresh_ = nullptr;
    uc_context* scratch_ = nullptr;  // for forget_exception
    uint8_t* ram_;
    std::unique_ptr<uint8_t[]> shadow_;
    std::vector<uint8_t> code_;   // per chunk: code ran there
    std::vector<uint16_t> list_;  // the chunks with code, in no order
    std::vector<uint64_t> fine_;  // per 16-byte granule, a bit: code ran there
    bool straight_code_ = false;  // code in an area the host writes straight
    uint64_t last_block_ = ~0ull;
};

// The device windows and the hooks of the CPU (cpu.cpp), their user pointer
// the engine, whose owner is the Cpu that has it now.
void install_hooks(Engine& e);

// Takes a free engine kept with the bus's RAM (or opens one) for `owner`,
// reset to the state of a new one; give() hands it back.
Engine& take_engine(Bus& bus, Cpu* owner);
void give_engine(Engine& e);

}  // namespace pc::cpu
