// A driver for CONFIG.SYS: its INIT prints the DEVICE= text and its words
// through int 21h and keeps 1 KB resident; with /FAIL it refuses to load
// and gives all its memory back.
#include "dosrt/driver.h"

using namespace dosrt;

namespace {

bool is_fail(const char* w) {
    const char fail[] = "/FAIL";
    for (int i = 0; fail[i]; ++i)
        if ((w[i] & 0xDF) != (fail[i] & 0xDF) && w[i] != fail[i]) return false;
    return w[5] == 0;
}

}  // namespace

uint16_t driver_request(const Request& rq) {
    if (rq.command() != 0) return STATUS_UNKNOWN_COMMAND;
    char text[128];
    init_text(rq, text, sizeof text);
    printf("TESTDRV init [%s]\n", text);
    char store[128];
    char* words[8];
    const int n = init_words(rq, store, sizeof store, words, 8);
    bool fail = false;
    for (int i = 0; i < n; ++i) {
        printf("TESTDRV word %d: %s\n", i + 1, words[i]);
        fail = fail || is_fail(words[i]);
    }
    if (fail) {
        rq.set_break(data_segment(), 0);
        return STATUS_ERROR | 0x0C;
    }
    rq.set_break(data_segment(), 1024);
    return 0;
}
