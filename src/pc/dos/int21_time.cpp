// Int 21h 2Ah-2Dh, the date and time from the machine's virtual clock (set
// once from the host's clock), and 59h, the extended error.
#include <ctime>

#include "pc/bios/clock.h"
#include "pc/dos/int21.h"
#include "pc/machine/machine.h"

namespace pc {

namespace {

struct ErrorInfo {
    uint16_t code;
    uint8_t error_class, action, locus;
};
// Class: 1 out of resource, 3 authorisation, 7 application, 8 not found,
// 12 already exists, 13 unknown. Action: 3 ask the user, 4 abort. Locus: 1
// unknown, 2 block device.
constexpr ErrorInfo kErrors[] = {
    {0x01, 7, 4, 1}, {0x02, 8, 3, 2},  {0x03, 8, 3, 2}, {0x04, 1, 4, 1},
    {0x05, 3, 3, 2}, {0x06, 7, 4, 1},  {0x0C, 7, 4, 1}, {0x0F, 8, 3, 2},
    {0x10, 3, 3, 2}, {0x11, 13, 3, 2}, {0x12, 8, 3, 2}, {0x15, 9, 7, 2},
    {0x27, 1, 4, 2}, {0x50, 12, 3, 2}, {0x53, 9, 7, 2},  // failed through int 24h: a disk the user
                                                         // must see to
};

}  // namespace

int64_t DosFileServices::now() const {
    return start_epoch_s_ + int64_t(m_.clock().now_ns() / 1000000000) + clock_offset_s_;
}

bool Int21::time() {
    std::time_t now = std::time_t(s_.now());
    std::tm tm{};
    localtime_r(&now, &tm);
    switch (r_.ah()) {
        case 0x2A:
            r_.set_cx(uint16_t(tm.tm_year + 1900));
            r_.set_dh(uint8_t(tm.tm_mon + 1));
            r_.set_dl(uint8_t(tm.tm_mday));
            r_.set_al(uint8_t(tm.tm_wday));
            return true;
        case 0x2C:
            r_.set_ch(uint8_t(tm.tm_hour));
            r_.set_cl(uint8_t(tm.tm_min));
            r_.set_dh(uint8_t(tm.tm_sec));
            r_.set_dl(uint8_t(s_.m_.clock().now_ns() % 1000000000 / 10000000));
            return true;
        case 0x2B:
        case 0x2D: {
            std::tm want = tm;
            bool ok;
            if (r_.ah() == 0x2B) {
                want.tm_year = r_.cx() - 1900;
                want.tm_mon = r_.dh() - 1;
                want.tm_mday = r_.dl();
                ok = r_.cx() >= 1980 && r_.cx() <= 2099 && r_.dh() >= 1 && r_.dh() <= 12 &&
                     r_.dl() >= 1;
            } else {
                want.tm_hour = r_.ch();
                want.tm_min = r_.cl();
                want.tm_sec = r_.dh();
                ok = r_.ch() < 24 && r_.cl() < 60 && r_.dh() < 60 && r_.dl() < 100;
            }
            want.tm_isdst = -1;
            std::tm check = want;
            std::time_t t = ok ? std::mktime(&check) : -1;
            // mktime moves 31 February on to March: such a day is refused.
            ok = t != -1 && check.tm_mday == want.tm_mday && check.tm_mon == want.tm_mon;
            if (ok) s_.clock_offset_s_ += int64_t(t) - int64_t(now);
            r_.set_al(ok ? 0x00 : 0xFF);
            return true;
        }
        default:
            return false;
    }
}

bool Int21::error() {
    uint16_t code = s_.last_error_;
    ErrorInfo info{code, 13, 3, 1};
    for (const auto& e : kErrors) {
        if (e.code == code) info = e;
    }
    r_.set_ax(code);
    r_.set_bh(info.error_class);
    r_.set_bl(info.action);
    r_.set_ch(info.locus);
    return true;
}

}  // namespace pc
