/*
 * Watches a descriptor through an io_uring, using raw system calls and the ring memory shared with
 * the kernel. Starting creates the ring, maps it and queues a poll that stays armed; each later
 * check compares two counters and consumes the answers found. A poll that ended is queued again.
 * When setup or polling fails, the ring is torn down, and from then on the check answers true so
 * that the caller reads the descriptor itself.
 */
#include "pc/dos/notice_ring.h"

#include <linux/io_uring.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>

namespace pc {

namespace {

int ring_setup(unsigned entries, io_uring_params* p) {
    return int(syscall(SYS_io_uring_setup, entries, p));
}

int ring_enter(int ring, unsigned submit, unsigned wait, unsigned flags) {
    return int(syscall(SYS_io_uring_enter, ring, submit, wait, flags, nullptr, 0));
}

template <typename T>
T* at(void* base, unsigned offset) {
    return reinterpret_cast<T*>(static_cast<char*>(base) + offset);
}

}  // namespace

NoticeRing::~NoticeRing() { stop(); }

// Also cleans up a half-built ring, as each field still holds its empty value until its step
// succeeded. The watched descriptor is not closed; it remains the caller's.
void NoticeRing::stop() {
    if (sqes_) munmap(sqes_, sqes_len_);
    if (cq_map_ && cq_map_ != sq_map_) munmap(cq_map_, cq_map_len_);
    if (sq_map_) munmap(sq_map_, sq_map_len_);
    if (ring_ >= 0) ::close(ring_);
    ring_ = -1;
    sqes_ = nullptr;
    sq_map_ = cq_map_ = nullptr;
}

bool NoticeRing::start(int fd) {
    io_uring_params p;
    std::memset(&p, 0, sizeof p);
    const int ring = ring_setup(4, &p);
    if (ring < 0) return false;
    // Stored before the first mapping, so that stop() can close the ring if a later step fails.
    ring_ = ring;
    fd_ = fd;
    sq_map_len_ = p.sq_off.array + p.sq_entries * sizeof(unsigned);
    cq_map_len_ = p.cq_off.cqes + p.cq_entries * sizeof(io_uring_cqe);
    const bool single = (p.features & IORING_FEAT_SINGLE_MMAP) != 0;
    // One mapping serves both queues here and must reach the end of the longer one. cq_map_ then
    // equals sq_map_, which keeps stop() from unmapping it twice.
    if (single && cq_map_len_ > sq_map_len_) sq_map_len_ = cq_map_len_;
    void* sq = mmap(nullptr, sq_map_len_, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, ring,
                    IORING_OFF_SQ_RING);
    if (sq == MAP_FAILED) {
        stop();
        return false;
    }
    sq_map_ = sq;
    void* cq = sq;
    if (!single) {
        cq = mmap(nullptr, cq_map_len_, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, ring,
                  IORING_OFF_CQ_RING);
        if (cq == MAP_FAILED) {
            stop();
            return false;
        }
    }
    cq_map_ = cq;
    sqes_len_ = p.sq_entries * sizeof(io_uring_sqe);
    void* sqes = mmap(nullptr, sqes_len_, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, ring,
                      IORING_OFF_SQES);
    if (sqes == MAP_FAILED) {
        stop();
        return false;
    }
    sqes_ = static_cast<io_uring_sqe*>(sqes);
    sq_tail_ = at<unsigned>(sq, p.sq_off.tail);
    sq_mask_ = at<unsigned>(sq, p.sq_off.ring_mask);
    sq_array_ = at<unsigned>(sq, p.sq_off.array);
    sq_flags_ = at<unsigned>(sq, p.sq_off.flags);
    cq_head_ = at<unsigned>(cq, p.cq_off.head);
    cq_tail_ = at<unsigned>(cq, p.cq_off.tail);
    cq_mask_ = at<unsigned>(cq, p.cq_off.ring_mask);
    cqes_ = at<io_uring_cqe>(cq, p.cq_off.cqes);
    if (!arm()) {
        stop();
        return false;
    }
    return true;
}

bool NoticeRing::arm() {
    const unsigned tail = *sq_tail_;
    const unsigned index = tail & *sq_mask_;
    io_uring_sqe* sqe = &sqes_[index];
    std::memset(sqe, 0, sizeof *sqe);
    sqe->opcode = IORING_OP_POLL_ADD;
    sqe->fd = fd_;
    sqe->poll32_events = POLLIN;
    sqe->len = IORING_POLL_ADD_MULTI;  // stays armed: one answer per wake-up
    sqe->user_data = 1;
    sq_array_[index] = index;
    // The release order makes the filled entry visible to the kernel before the tail that
    // announces it.
    __atomic_store_n(sq_tail_, tail + 1, __ATOMIC_RELEASE);
    return ring_enter(ring_, 1, 0, 0) == 1;
}

bool NoticeRing::news() {
    if (ring_ < 0) return true;
    unsigned head = *cq_head_;
    // Pairs with the kernel's release of the tail: entries below it are fully written. The
    // counters run freely and wrap, hence the test for inequality and the mask; with 8 entries,
    // head 9 is slot 1.
    const unsigned tail = __atomic_load_n(cq_tail_, __ATOMIC_ACQUIRE);
    bool any = head != tail, again = false, failed = false;
    for (; head != tail; ++head) {
        const io_uring_cqe& e = cqes_[head & *cq_mask_];
        if (e.res < 0) failed = true;                          // the poll itself went wrong
        if ((e.flags & IORING_CQE_F_MORE) == 0) again = true;  // it ended
    }
    // Hands the slots back to the kernel, so it must come after the last read of an entry.
    __atomic_store_n(cq_head_, head, __ATOMIC_RELEASE);
    // Answers that found no room wait in the host: fetch them.
    if (__atomic_load_n(sq_flags_, __ATOMIC_ACQUIRE) & IORING_SQ_CQ_OVERFLOW) {
        ring_enter(ring_, 0, 0, IORING_ENTER_GETEVENTS);
        // The fetched answers are looked at in the next call, so this one already reports news.
        any = true;
    }
    if (failed || (again && !arm())) {
        stop();
        return true;
    }
    return any;
}

}  // namespace pc
