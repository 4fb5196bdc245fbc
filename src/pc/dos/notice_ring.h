// Whether the change notices' descriptor has something to read, told by the
// host through memory it shares with the process (an io_uring with one
// standing poll on the descriptor): a look at a counter instead of a read
// that answers "nothing" at every call into the layer.
//
// The host posts the poll's answer on its way back from the system call that
// queued the notice, or, for another process's change, within moments by
// interrupting this process; a change that this process can know of (it
// waited for it, or made it itself) is always posted before it can look.
#pragma once

#include <cstddef>

struct io_uring_cqe;
struct io_uring_sqe;

namespace pc {

class NoticeRing {
  public:
    NoticeRing() = default;
    ~NoticeRing();
    NoticeRing(const NoticeRing&) = delete;
    NoticeRing& operator=(const NoticeRing&) = delete;

    // Sets the ring up and polls `fd` for reading; false (and no ring) where
    // the host has no such ring or refuses it.
    bool start(int fd);
    bool running() const { return ring_ >= 0; }
    // Whether the descriptor may have become readable since the last call.
    // Also true when the ring cannot say; a ring that fails stops, and
    // running() says so.
    bool news();

  private:
    bool arm();
    void stop();

    int ring_ = -1;
    int fd_ = -1;
    void* sq_map_ = nullptr;
    size_t sq_map_len_ = 0;
    void* cq_map_ = nullptr;
    size_t cq_map_len_ = 0;
    io_uring_sqe* sqes_ = nullptr;
    size_t sqes_len_ = 0;
    unsigned *sq_tail_ = nullptr, *sq_mask_ = nullptr, *sq_array_ = nullptr, *sq_flags_ = nullptr;
    unsigned *cq_head_ = nullptr, *cq_tail_ = nullptr, *cq_mask_ = nullptr;
    io_uring_cqe* cqes_ = nullptr;
};

}  // namespace pc
