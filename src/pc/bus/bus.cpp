/*
 * Routes port and memory accesses to the device that claimed them, with FFh or RAM as the
 * fallback, and latches interrupt requests. Claims are stored in the order they were made and
 * searched from the back; each has an id, which its Registration uses to remove it. Device
 * handlers are copied before the call, because a call may change the lists. RAM buffers are
 * borrowed from a process-wide pool and returned when the Bus ends. Registrations hold a plain
 * pointer to the Bus, so it must outlive them or they must be released first.
 */
#include "pc/bus/bus.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

namespace pc {

// Any handler may be null. A claim without rd reads FFh and one without wr swallows the byte, and
// in both cases older claims of the port stay hidden.
struct Bus::PortClaim {
    int id;
    uint16_t first;
    uint16_t count;
    PortRead rd;
    PortWrite wr;
    PortRead16 rd16;
    PortWrite16 wr16;
    bool covers(uint16_t port) const { return port >= first && port - first < count; }
};

struct Bus::MemClaim {
    int id;
    uint32_t base;
    uint32_t size;
    MemRead rd;
    MemWrite wr;
    // Subtracting avoids base + size, which could wrap for a large size. Base D0000h with size
    // 4000h covers D0000h to D3FFFh.
    bool covers(uint32_t a) const { return a >= base && a - base < size; }
};

Bus::Registration::Registration(Registration&& o) noexcept : bus_(o.bus_), id_(o.id_) {
    // The source gives up its pointer, so only one object ever unregisters the id.
    o.bus_ = nullptr;
}

Bus::Registration& Bus::Registration::operator=(Registration&& o) noexcept {
    if (this != &o) {
        // The claim held so far must go first; once its id is overwritten, nothing could remove
        // it.
        release();
        bus_ = o.bus_;
        id_ = o.id_;
        o.bus_ = nullptr;
    }
    return *this;
}

Bus::Registration::~Registration() { release(); }

void Bus::Registration::release() {
    if (bus_) bus_->unregister(id_);
    // Makes a second release, such as the destructor's after an explicit one, do nothing.
    bus_ = nullptr;
}

namespace {

// The RAM buffers of machines that ended. Never freed: a buffer is reused by
// the next machine, and the engines kept with it stay mapped onto its address.
struct RamPool {
    std::mutex lock;
    std::vector<void*> free;
};

RamPool& ram_pool() {
    // Allocated and never deleted, so a Bus destroyed during process exit still finds the pool and
    // its mutex.
    static RamPool* pool = new RamPool;
    return *pool;
}

}  // namespace

// The deleter of ram_: the buffer goes back to the free list together with its RamUser, and is not
// unmapped.
void Bus::GiveBack::operator()(Ram* r) const {
    RamPool& pool = ram_pool();
    std::lock_guard<std::mutex> hold(pool.lock);
    pool.free.push_back(r);
}

Bus::Bus() : written_bit_(chunks, 0) {
    Ram* r = nullptr;
    {
        // The lock lasts only for this block, so clearing a reused buffer below doesn't hold up
        // other threads.
        RamPool& pool = ram_pool();
        std::lock_guard<std::mutex> hold(pool.lock);
        if (!pool.free.empty()) {
            r = static_cast<Ram*>(pool.free.back());
            pool.free.pop_back();
        }
    }
    if (r) {
        std::memset(r->bytes, 0, ram_size);  // a reused buffer holds the last machine's RAM
    } else {
        // Fresh pages from the host are zero already: they are not touched
        // (and so not faulted in) before the machine uses them.
        void* p =
            mmap(nullptr, ram_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        r = new Ram;
        r->bytes = static_cast<uint8_t*>(p);
    }
    ram_.reset(r);
}

// Defined here because the claim vectors can only be destroyed where PortClaim and MemClaim are
// complete types.
Bus::~Bus() = default;

Bus::Registration Bus::claim_ports(uint16_t first, uint16_t count, PortRead rd, PortWrite wr) {
    int id = next_id_++;
    ports_.push_back(PortClaim{id, first, count, std::move(rd), std::move(wr), {}, {}});
    return Registration(this, id);
}

Bus::Registration Bus::claim_ports(uint16_t first, uint16_t count, PortRead rd, PortWrite wr,
                                   PortRead16 rd16, PortWrite16 wr16) {
    int id = next_id_++;
    ports_.push_back(PortClaim{id, first, count, std::move(rd), std::move(wr), std::move(rd16),
                               std::move(wr16)});
    return Registration(this, id);
}

Bus::Registration Bus::map_memory(uint32_t base, uint32_t size, MemRead rd, MemWrite wr) {
    int id = next_id_++;
    // The base is cut to 20 bits just as read() and write() cut addresses, so 1D0000h maps at
    // D0000h and still matches.
    windows_.push_back(MemClaim{id, base & (memory_size - 1), size, std::move(rd), std::move(wr)});
    return Registration(this, id);
}

Bus::Registration Bus::observe_ports(PortObserver obs) {
    int id = next_id_++;
    observers_.emplace_back(id, std::move(obs));
    return Registration(this, id);
}

void Bus::set_irq(int line, bool level) {
    if (line < 0 || line >= irq_lines) return;
    const uint16_t bit = uint16_t(1u << line);
    // Compared with the old level before it is replaced: a line held high makes no second request
    // until it has dropped. Dropping the line doesn't withdraw a request already latched.
    const bool rose = level && !(irq_levels_ & bit);
    irq_levels_ = level ? uint16_t(irq_levels_ | bit) : uint16_t(irq_levels_ & ~bit);
    if (!rose) return;
    irq_requests_ |= bit;
    if (on_irq_request_) on_irq_request_();
}

void Bus::unregister(int id) {
    // The three lists draw ids from one counter, so an id matches in one of them at most.
    std::erase_if(ports_, [id](const PortClaim& c) { return c.id == id; });
    std::erase_if(windows_, [id](const MemClaim& c) { return c.id == id; });
    std::erase_if(observers_, [id](const auto& o) { return o.first == id; });
}

namespace {
void trace_line(std::ostream* out, const char* kind, int digits, uint32_t where, uint8_t value) {
    if (!out) return;
    char line[32];
    std::snprintf(line, sizeof line, "%s %0*X %02X\n", kind, digits, unsigned(where),
                  unsigned(value));
    *out << line;
}
}  // namespace

uint8_t Bus::in(uint16_t port) {
    uint8_t value = 0xFF;
    // The newest claim wins, so search from the back.
    for (auto it = ports_.rbegin(); it != ports_.rend(); ++it) {
        if (it->covers(port)) {
            if (it->rd) {
                PortRead rd = it->rd;  // the handler may release its own claim
                value = rd(port);
            }
            break;
        }
    }
    // Traced after the handler, when the value is known; accesses the handler makes itself
    // therefore come before this line.
    trace_line(trace_, "IN", 4, port, value);
    notify(false, port, value);
    return value;
}

void Bus::out(uint16_t port, uint8_t value) {
    // Traced before the handler runs, so accesses made by the handler follow this line.
    trace_line(trace_, "OUT", 4, port, value);
    for (auto it = ports_.rbegin(); it != ports_.rend(); ++it) {
        if (it->covers(port)) {
            if (it->wr) {
                PortWrite wr = it->wr;  // the handler may release its own claim
                wr(port, value);
            }
            break;
        }
    }
    notify(true, port, value);
}

uint16_t Bus::in16(uint16_t port) {
    PortRead16 rd16;
    // Only the newest claim of the first port counts. If it has no word handler, the access is
    // split, even when an older claim has one.
    for (auto it = ports_.rbegin(); it != ports_.rend(); ++it) {
        if (it->covers(port)) {
            rd16 = it->rd16;
            break;
        }
    }
    if (!rd16) return uint16_t(in(port) | in(uint16_t(port + 1)) << 8);
    const uint16_t value = rd16(port);
    if (trace_) {
        char line[32];
        std::snprintf(line, sizeof line, "INW %04X %04X\n", unsigned(port), unsigned(value));
        *trace_ << line;
    }
    // Observers see a word as two byte accesses, low byte first, though the trace has a single INW
    // line.
    notify(false, port, uint8_t(value));
    notify(false, uint16_t(port + 1), uint8_t(value >> 8));
    return value;
}

void Bus::out16(uint16_t port, uint16_t value) {
    PortWrite16 wr16;
    for (auto it = ports_.rbegin(); it != ports_.rend(); ++it) {
        if (it->covers(port)) {
            wr16 = it->wr16;
            break;
        }
    }
    if (!wr16) {
        // 1234h to port 1F0h sends 34h there and then 12h to 1F1h. Each byte finds its own claim,
        // and out() does the tracing and notifying.
        out(port, uint8_t(value));
        out(uint16_t(port + 1), uint8_t(value >> 8));
        return;
    }
    if (trace_) {
        char line[32];
        std::snprintf(line, sizeof line, "OUTW %04X %04X\n", unsigned(port), unsigned(value));
        *trace_ << line;
    }
    wr16(port, value);
    notify(true, port, uint8_t(value));
    notify(true, uint16_t(port + 1), uint8_t(value >> 8));
}

void Bus::notify(bool is_write, uint16_t port, uint8_t value) {
    if (observers_.empty()) return;
    // A copy: an observer may add or remove observers.
    auto observers = observers_;
    for (auto& entry : observers) entry.second(is_write, port, value);
}

uint8_t Bus::read(uint32_t address) {
    // Wraps at 1 MB, so 100000h reads address 0 and the HMA part of the buffer is not reached from
    // here.
    address &= memory_size - 1;
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
        if (it->covers(address)) {
            MemRead rd = it->rd;
            uint8_t value = rd ? rd(address - it->base) : 0xFF;
            trace_line(trace_, "MRD", 5, address, value);
            return value;
        }
    }
    return ram_->bytes[address];
}

void Bus::write(uint32_t address, uint8_t value) {
    address &= memory_size - 1;
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
        if (it->covers(address)) {
            trace_line(trace_, "MWR", 5, address, value);
            if (it->wr) {
                MemWrite wr = it->wr;
                wr(address - it->base, value);
            }
            // The RAM under a window is left unchanged, even when the window has no write handler.
            return;
        }
    }
    if (ram_->bytes[address] != value) {
        ram_->bytes[address] = value;
        // Address 12345h marks chunk 123h, the 256 bytes from 12300h.
        note_write(address, 1);  // only a change can leave translated code stale
    }
}

}  // namespace pc
