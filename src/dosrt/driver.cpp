/*
 * Serves DOS requests for a driver: the first zeroes its data and runs the constructors, and each
 * goes to driver_request, whose status is stored back with the done bit. During INIT a driver can
 * call init_words, which has init_text copy the line out of far memory. The copy is then split in
 * place.
 */
#include "dosrt/driver.h"

extern "C" char __bss_start[], __bss_end[], _end[];
extern "C" uint16_t dosrt_request[2];

namespace dosrt {

namespace {
__attribute__((section(".data"))) bool started =
    false;  // the file's own value until the first request
}

int init_text(const Request& rq, char* buf, int n) {
    int i = 0;
    for (; i < n - 1; ++i) {
        char c = char(peekb(rq.args_seg(), uint16_t(rq.args_off() + i)));
        if (c == 0 || c == '\r' || c == '\n') break;
        buf[i] = c;
    }
    buf[i] = 0;
    return i;
}

// The words point into store, which must outlive them; words past max_words are dropped.
int init_words(const Request& rq, char* store, int store_size, char** words, int max_words) {
    init_text(rq, store, store_size);
    int count = 0;
    char* p = store;
    bool first = true;  // the driver's own path
    while (*p) {
        while (*p == ' ' || *p == '\t') *p++ = 0;
        if (!*p) break;
        if (!first && count < max_words) words[count++] = p;
        first = false;
        while (*p && *p != ' ' && *p != '\t') ++p;
    }
    return count;
}

uint16_t image_end() { return uint16_t(uintptr_t(_end)); }

}  // namespace dosrt

extern "C" void dosrt_sys_request() {
    if (!dosrt::started) {
        // The flag sits outside the zeroed range and the constructors run later, so clearing
        // undoes neither.
        memset(__bss_start, 0, unsigned(__bss_end - __bss_start));
        dosrt::started = true;
        dosrt::dosrt_psp = dosrt::data_segment();
        dosrt::char_output = true;
        dosrt::run_constructors();
    }
    const dosrt::Request rq{dosrt_request[1], dosrt_request[0]};
    uint16_t status = driver_request(rq);
    rq.set_status(uint16_t(status | dosrt::STATUS_DONE));
}
