// A driver that greets at INIT with its DEVICE= words and leaves nothing resident.
#include "dosrt/driver.h"

uint16_t driver_request(const dosrt::Request& rq) {
    if (rq.command() != 0) return dosrt::STATUS_UNKNOWN_COMMAND;
    char store[128];
    char* words[8];
    int n = dosrt::init_words(rq, store, sizeof store, words, 8);
    dosrt::printf("Hello from SYS (%d args)\n", n);
    for (int i = 0; i < n; ++i) dosrt::printf("arg %d: [%s]\n", i + 1, words[i]);
    rq.set_break(dosrt::data_segment(), 0);
    return 0;
}
