// Int 21h 1Ah/2Fh (the DTA) and 4Eh/4Fh find-first/next with the DOS find
// record in the DTA. The record's first 21 bytes keep the search: the drive,
// the pattern and attribute, and the layer's search handle with a check word,
// so a record copied elsewhere goes on and a stale one ends cleanly.
#include <cstring>

#include "pc/dos/dos.h"
#include "pc/dos/int21.h"

namespace pc {

namespace {

constexpr uint32_t kCheck = 0x56584644;
// Offsets in the find record.
constexpr uint32_t kDrive = 0x00, kPattern = 0x01, kSearchAttr = 0x0C, kHandle = 0x0D,
                   kHandleCheck = 0x11, kAttr = 0x15, kTime = 0x16, kDate = 0x18, kSize = 0x1A,
                   kName = 0x1E, kNameLen = 13;

}  // namespace

bool Int21::find() {
    switch (r_.ah()) {
        case 0x1A:
            p_.dta_seg = r_.ds;
            p_.dta_off = r_.dx();
            return true;
        case 0x2F:
            r_.es = p_.dta_seg;
            r_.set_bx(p_.dta_off);
            return true;
        default:
            break;
    }
    uint32_t dta = cpu::linear(p_.dta_seg, p_.dta_off);
    dos::ffblk blk{};
    if (r_.ah() == 0x4E) {
        std::string pattern = path_at(r_.ds, r_.dx());
        uint8_t attr = uint8_t(r_.cx());
        if (dos().findfirst(pattern, &blk, attr) != 0) {
            fail_layer(doserr::no_more_files);
            return true;
        }
        std::string full = dos().full_dos_path(pattern);
        size_t sep = full.find_last_of('\\');
        std::string pat11 =
            dospath::pattern11(sep == std::string::npos ? full : full.substr(sep + 1))
                .value_or(std::string(11, '?'));
        mem().write8(dta + kDrive, full.empty() ? 0 : uint8_t(full[0] - 'A' + 1));
        mem().write(dta + kPattern, pat11.data(), 11);
        mem().write8(dta + kSearchAttr, attr);
        mem().write32(dta + kHandle, uint32_t(blk.handle));
        mem().write32(dta + kHandleCheck, uint32_t(blk.handle) ^ kCheck);
    } else if (r_.ah() == 0x4F) {
        blk.handle = int(mem().read32(dta + kHandle));
        if ((mem().read32(dta + kHandleCheck) ^ kCheck) != uint32_t(blk.handle) ||
            dos().findnext(&blk) != 0) {
            fail(doserr::no_more_files);
            return true;
        }
    } else {
        return false;
    }
    mem().write8(dta + kAttr, blk.attrib);
    mem().write16(dta + kTime, blk.time);
    mem().write16(dta + kDate, blk.date);
    mem().write32(dta + kSize, blk.size);
    char name[kNameLen] = {};
    std::memcpy(name, blk.name, strnlen(blk.name, kNameLen - 1));
    mem().write(dta + kName, name, kNameLen);
    r_.ok();
    return true;
}

}  // namespace pc
