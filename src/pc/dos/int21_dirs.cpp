// Int 21h drives and directories: 0Dh, 0Eh, 19h, 36h, 39h-3Bh, 47h, 56h.
#include "pc/dos/dos.h"
#include "pc/dos/int21.h"

namespace pc {

namespace {
constexpr uint8_t kLastDrive = 26;  // LASTDRIVE=Z
}

bool Int21::dirs() {
    switch (r_.ah()) {
        case 0x0D:  // disk reset: every write is on the host already
            return true;
        case 0x0E:
            dos().set_current_drive(r_.dl());
            // The number of drives is the answer whatever DL was; a program asks 19h for the drive
            // in force.
            r_.set_al(kLastDrive);
            return true;
        case 0x19:
            r_.set_al(uint8_t(dos().current_drive()));
            return true;
        case 0x36: {
            dos::dfree d{};
            if (dos().getdfree(r_.dl(), &d) != 0) {
                r_.set_ax(0xFFFF);  // no carry: DOS says it in AX alone
                return true;
            }
            // Free bytes are AX * BX * CX: 8 sectors of 512 bytes with 1000 free clusters make
            // 4,096,000.
            r_.set_ax(d.sectors_per_cluster);
            r_.set_bx(d.avail_clusters);
            r_.set_cx(d.bytes_per_sector);
            r_.set_dx(d.total_clusters);
            return true;
        }
        case 0x39:
        case 0x3A:
        case 0x3B: {
            std::string path = path_at(r_.ds, r_.dx());
            // The three calls share their path and error handling: a nonzero result reports the
            // layer's own reason, or 03h when it gave none.
            int rc = r_.ah() == 0x39   ? dos().mkdir(path)
                     : r_.ah() == 0x3A ? dos().rmdir(path)
                                       : dos().chdir(path);
            if (rc != 0) {
                fail_layer(doserr::path_not_found);
            } else {
                r_.ok();
            }
            return true;
        }
        case 0x47: {
            // DL counts from 1 here, with 0 for the current drive: 3 becomes drive 2, which is C:.
            // Function 0Eh above passes DL on unchanged.
            int d = r_.dl() == 0 ? dos().current_drive() : r_.dl() - 1;
            auto dir = dos().current_dir(d);
            if (!dir) {
                fail(doserr::invalid_drive);
                return true;
            }
            uint32_t at = cpu::linear(r_.ds, r_.si());
            // The path is copied without a terminator, so the NUL is written after it; an empty
            // path leaves just the NUL at DS:SI.
            mem().write(at, dir->data(), dir->size());
            mem().write8(at + uint32_t(dir->size()), 0);
            r_.set_ax(0x0100);
            r_.ok();
            return true;
        }
        case 0x56: {
            std::string from = path_at(r_.ds, r_.dx());
            std::string to = path_at(r_.es, r_.di());
            if (dos().rename(from, to) != 0) {
                fail_layer(doserr::file_not_found);
            } else {
                r_.ok();
            }
            return true;
        }
        default:
            return false;
    }
}

}  // namespace pc
