// Int 21h handle functions: create, open, close, read, write, seek, delete,
// attributes, IOCTL, duplication and the file date.
#include <sys/stat.h>
#include <sys/time.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include "pc/bios/keyboard.h"
#include "pc/dos/dos.h"
#include "pc/dos/find.h"
#include "pc/dos/int21.h"
#include "pc/machine/machine.h"

namespace pc {

namespace {

// The complement of this mask is what gets refused: CX with the volume label bit (0x08), the
// directory bit (0x10) or a bit above 0x20 fails both in a create and in function 43h.
constexpr uint16_t kAttrMask = 0x27;  // read-only, hidden, system, archive
constexpr uint16_t kInfoClean = 0x40, kInfoCon = 0x80D3, kInfoNul = 0x80C4, kInfoDev = 0x80C0,
                   kInfoRaw = 0x20;

// Unpacks a DOS date (7 bits of years since 1980, 4 of month, 5 of day) and time (seconds halved)
// as local time. Date 0x2821 gives 20, 1 and 1, so 1 January 2000; tm_year counts from 1900, hence
// the 80. An isdst of -1 lets mktime work out daylight saving.
std::time_t from_dos(uint16_t date, uint16_t time) {
    std::tm tm{};
    tm.tm_year = 80 + (date >> 9);
    tm.tm_mon = ((date >> 5) & 15) - 1;
    tm.tm_mday = date & 31;
    tm.tm_hour = time >> 11;
    tm.tm_min = (time >> 5) & 63;
    tm.tm_sec = (time & 31) * 2;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// Only regular files are touched. Setting the bit turns mode 0666 into 0444, but clearing it gives
// write permission back to the owner alone, so the result is 0644, not 0666.
void set_read_only(const std::filesystem::path& p, bool on) {
    struct stat st {};
    if (stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    mode_t m = on ? (st.st_mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH)) : (st.st_mode | S_IWUSR);
    chmod(p.c_str(), m & 07777);
}

}  // namespace

Dos& Int21::dos() { return s_.m_.dos(); }

// The code is kept in last_error_ as well as reported to the caller, because function 59h reads it
// from there in a later call.
void Int21::fail(uint16_t code) {
    s_.last_error_ = code;
    r_.fail(code);
}

// Reports why the last call into Dos failed. The numbers of DosError are used as DOS error codes
// as they stand; the fallback serves only when that layer recorded no reason.
void Int21::fail_layer(uint16_t fallback) {
    auto e = dos().last_error();
    uint16_t code = e == DosError::none ? fallback : uint16_t(e);
    if (e == DosError::file_exists) code = doserr::access_denied;  // DOS 56h says so
    fail(code);
}

// Applies what had to wait until the file is closed. A date set through 57h would be overtaken by
// later writes, and a file created read-only must still be writable through the handle that made
// it. The file is found again by its DOS path, and nothing happens if that no longer resolves.
void DosFileServices::finish_close(const Entry& e) {
    auto host = m_.dos().host_path(e.path, true);
    if (!host) return;
    if (e.stamp) {
        std::time_t t = from_dos(uint16_t(*e.stamp >> 16), uint16_t(*e.stamp));
        struct timeval tv[2] = {{t, 0}, {t, 0}};
        utimes(host->c_str(), tv);
    }
    if (e.read_only_at_close) set_read_only(*host, true);
}

// Returns true when AH is one of the functions here, even if the call failed; the error then
// travels in the registers. False means only that the function belongs elsewhere.
bool Int21::handles() {
    switch (r_.ah()) {
        case 0x3C:
            return open_file(true);
        case 0x3D:
            return open_file(false);
        case 0x5B:  // create a new file: one that exists stays as it is
            return open_file(true, true);
        case 0x3E: {
            Entry* e = entry(r_.bx());
            if (!e) {
                fail(doserr::invalid_handle);
                return true;
            }
            int size = 0;
            // The program's handle table holds one byte for each handle, an index into the shared
            // entries. It must be read before the next line overwrites it with kUnused.
            uint8_t index = mem().read8(s_.jft(p_.psp, &size) + r_.bx());
            s_.set_handle(p_.psp, r_.bx(), DosFileServices::kUnused);
            uint16_t before = s_.last_error_;
            // Clearing the error first makes one raised by release() visible. Without such an
            // error the earlier code is put back, so a good close does not wipe what 59h would
            // report. The handle itself is free in both cases.
            s_.last_error_ = 0;
            s_.release(index);
            if (s_.last_error_ != 0) {
                fail(s_.last_error_);  // a created file whose writes failed keeps its old contents
            } else {
                s_.last_error_ = before;
                r_.ok();
            }
            return true;
        }
        case 0x3F:
        case 0x40: {
            uint32_t addr = cpu::linear(r_.ds, r_.dx());
            auto n = r_.ah() == 0x3F ? read_handle(r_.bx(), addr, r_.cx())
                                     : write_handle(r_.bx(), addr, r_.cx());
            // An empty result means the helper has already called fail(). A count of 0 is a
            // success and still goes to AX.
            if (n) {
                r_.set_ax(*n);
                r_.ok();
            }
            return true;
        }
        case 0x41:
            if (dos().remove(path_at(r_.ds, r_.dx())) != 0) {
                fail_layer(doserr::file_not_found);
            } else {
                r_.ok();
            }
            return true;
        case 0x42:
            seek();
            return true;
        case 0x43:
            attributes();
            return true;
        case 0x44:
            ioctl();
            return true;
        case 0x45:
        // Both duplicates make a second handle point at the same entry, so the two share one
        // stream and one file position. 45h picks the lowest-level detail itself, a free handle,
        // while 46h uses the one in CX and closes what was open there.
        case 0x46: {
            Entry* e = entry(r_.bx());
            if (!e) {
                fail(doserr::invalid_handle);
                return true;
            }
            int size = 0;
            uint32_t t = s_.jft(p_.psp, &size);
            uint8_t index = mem().read8(t + r_.bx());
            int h = r_.cx();
            if (r_.ah() == 0x45) {
                h = s_.free_handle(p_.psp);
                if (h < 0) {
                    fail(doserr::too_many_open);
                    return true;
                }
            } else if (h >= size) {
                fail(doserr::invalid_handle);
                return true;
            } else if (h == r_.bx()) {
                // Duplicating a handle onto itself must leave it open, so this is answered before
                // the release below could close it.
                r_.ok();
                return true;
            } else {
                uint8_t old = mem().read8(t + uint32_t(h));
                if (old == index) {
                    // Already the same file (a table the program wrote itself):
                    // closing it first would end the entry this call keeps.
                    r_.ok();
                    return true;
                }
                if (old != DosFileServices::kUnused) s_.release(old);
            }
            // The entry now has one more handle on it. The count has to rise with each table slot
            // that holds the index, since release() is called once for each of them.
            ++e->users;
            s_.set_handle(p_.psp, h, index);
            if (r_.ah() == 0x45) r_.set_ax(uint16_t(h));
            r_.ok();
            return true;
        }
        case 0x57:
            file_date();
            return true;
        default:
            return false;
    }
}

// Shared by 3Ch, 3Dh and 5Bh. All checks that need no file come first, because opening with "w+b"
// starts a new file. The handle number is only looked up early and is claimed at the very end, so
// a failure on the way leaves the program's table as it was.
bool Int21::open_file(bool create, bool must_be_new) {
    std::string path = path_at(r_.ds, r_.dx());
    // Bits 0-2 hold the access (0 read, 1 write, 2 both) and bit 7 keeps the handle from child
    // programs. A create takes no mode from AL and gets both read and write.
    uint8_t mode = create ? 2 : r_.al();
    if (!create && (mode & 7) > 2) {
        fail(doserr::invalid_access);
        return true;
    }
    if (create && (r_.cx() & ~kAttrMask) != 0) {
        fail(doserr::access_denied);  // directories and labels are not made this way
        return true;
    }
    int h = s_.free_handle(p_.psp);
    if (h < 0) {
        fail(doserr::too_many_open);
        return true;
    }
    auto e = std::make_unique<Entry>();
    e->access = mode & 7;
    e->no_inherit = (mode & 0x80) != 0;
    // Write-only also opens with "r+b", which needs an existing file and keeps its contents. That
    // such a handle cannot read is enforced in read_handle().
    const char* how = create ? "w+b" : e->access == 0 ? "rb" : "r+b";
    dospath::Device dev;
    if (must_be_new) {
        // One lookup for the test and the create. A new name shows only when
        // its stream closes, so one being written counts as there; and the
        // file never takes the place of one that appears meanwhile.
        const std::optional<Resolved> found = dos().lookup(path, false);
        if (found && (found->exists || found->device != dospath::Device::none ||
                      dos().being_written(found->host))) {
            fail(doserr::file_exists);
            return true;
        }
        dev = dospath::Device::none;
        e->f = found ? dos().open(*found, how, nullptr) : dos().open(path, how, nullptr);
        // The name was free at the lookup but exists now, so another file came in between; the
        // caller gets the same error as if it had been there from the start.
        if (!e->f && dos().exists(path)) {
            fail(doserr::file_exists);
            return true;
        }
        if (e->f) e->f->keep_other_file();
    } else {
        dev = dos().device_of(path);
        e->f = dos().open(path, how, nullptr);
    }
    if (!e->f) {
        fail_layer(create ? doserr::path_not_found : doserr::file_not_found);
        return true;
    }
    e->kind = dev == dospath::Device::none  ? Entry::Kind::file
              : dev == dospath::Device::con ? Entry::Kind::con
              : dev == dospath::Device::nul ? Entry::Kind::nul
                                            : Entry::Kind::device;
    if (!e->device()) {
        // The full path is stored because finish_close() and file_date() look the file up again
        // later, when a relative name might mean something else. The drive counts from A: as 0, so
        // "C:\X" gives 2.
        e->path = dos().full_dos_path(path);
        e->drive = e->path.empty() ? 0 : e->path[0] - 'A';
        if (create) {
            std::time_t now = s_.now();
            // The date is noted here because the new name does not show on the host before its
            // stream closes, so 57h could not read it from there.
            e->created = true;
            e->created_date = dos_date(now);
            e->created_time = dos_time(now);
            e->read_only_at_close = (r_.cx() & 1) != 0;
        }
    }
    // The move below leaves e empty, but a full entry table (an index below 0) still leaves a
    // stream to close, so its pointer is taken first.
    dos::FILE* f = e->f;
    int index = s_.add_entry(std::move(e));
    if (index < 0) {
        dos().close(f);
        fail(doserr::too_many_open);
        return true;
    }
    s_.set_handle(p_.psp, h, index);
    r_.set_ax(uint16_t(h));
    r_.ok();
    return true;
}

std::optional<uint16_t> Int21::read_handle(int h, uint32_t addr, uint16_t n) {
    Entry* e = entry(h);
    if (!e) {
        fail(doserr::invalid_handle);
        return std::nullopt;
    }
    if (e->access == 1) {
        fail(doserr::access_denied);
        return std::nullopt;
    }
    std::string got;
    if (e->kind == Entry::Kind::con && !e->borrowed) {
        // The console gives a line at a time, edited and echoed, ending in CR LF.
        if (s_.con_pending_.empty()) s_.con_pending_ = read_line(127, false) + "\r\n";
        got = s_.con_pending_.substr(0, n);
        s_.con_pending_.erase(0, got.size());
    } else if (!e->device()) {
        // The buffer is made for the full request and then cut to what was read, so a read at the
        // end of the file returns 0 bytes and no error. Other devices skip this and also give 0.
        got.resize(n);
        got.resize(e->f->read(got.data(), 1, n));
    }
    mem().write(addr, got.data(), got.size());
    return uint16_t(got.size());
}

// Returns false only for a device. A file reports success with the count in *done, which may be
// short or even 0.
bool Int21::write_bytes(Entry& e, const char* data, uint16_t n, uint16_t* done) {
    *done = 0;
    if (n == 0) return true;
    if (e.f->write_raw(data, n)) {
        *done = n;
        return true;
    }
    if (e.device()) return false;
    // The drive is full: as much as fits goes, as DOS does, found by halving.
    size_t chunk = n / 2;
    // With 1000 bytes and room for 700, 500 go first; 500 and 250 fail, 125 fits, and so on down
    // to 3, until exactly 700 are written. This relies on a failed write_raw() leaving nothing
    // behind.
    while (chunk > 0 && *done < n) {
        size_t len = std::min<size_t>(chunk, n - *done);
        if (e.f->write_raw(data + *done, len)) {
            *done = uint16_t(*done + len);
        } else {
            chunk /= 2;
        }
    }
    return true;
}

std::optional<uint16_t> Int21::write_handle(int h, uint32_t addr, uint16_t n) {
    Entry* e = entry(h);
    if (!e) {
        fail(doserr::invalid_handle);
        return std::nullopt;
    }
    if (e->access == 0) {
        fail(doserr::access_denied);
        return std::nullopt;
    }
    // In DOS a write of no bytes sets the file's size instead of writing data. It counts as a
    // change, so IOCTL stops reporting the file as unwritten.
    if (n == 0) {
        if (!e->device() && e->f->truncate() != 0) {
            fail(doserr::access_denied);
            return std::nullopt;
        }
        e->written = true;
        return uint16_t(0);
    }
    // A write far past the end of a file (at 2 GB, say) on a drive without
    // room for the gap is refused whole with an error, not reported as 0 bytes
    // written: nothing changed, so the file keeps what it had at close.
    if (!e->device() && !e->f->room_at_position()) {
        fail(doserr::disk_full);
        return std::nullopt;
    }
    std::vector<char> buf(n);
    mem().read(addr, buf.data(), n);
    uint16_t done = 0;
    // Only a device can get here with false; a full drive shows as a short count instead.
    if (!write_bytes(*e, buf.data(), n, &done)) {
        fail(doserr::access_denied);
        return std::nullopt;
    }
    e->written = true;
    return done;
}

void Int21::seek() {
    Entry* e = entry(r_.bx());
    if (!e) return fail(doserr::invalid_handle);
    if (r_.al() > 2) return fail(doserr::invalid_function);
    if (e->device()) {
        r_.set_ax(0);
        r_.set_dx(0);
        return r_.ok();
    }
    // The offset is signed: CX = FFFFh and DX = FFFEh make -2, which with AL = 2 lands two bytes
    // before the end. AL goes to the stream unchanged as the origin.
    int32_t off = int32_t(uint32_t(r_.cx()) << 16 | r_.dx());
    if (e->f->seek(long(off), r_.al()) != 0) return fail(doserr::invalid_function);
    uint32_t pos = uint32_t(e->f->tell());
    r_.set_ax(uint16_t(pos));
    r_.set_dx(uint16_t(pos >> 16));
    r_.ok();
}

void Int21::attributes() {
    std::string path = path_at(r_.ds, r_.dx());
    if (r_.al() > 1) return fail(doserr::invalid_function);
    if (dos().device_of(path) != dospath::Device::none) {
        if (r_.al() == 1) return fail(doserr::access_denied);
        r_.set_cx(0);
        return r_.ok();
    }
    auto host = dos().host_path(path, true);
    if (!host) return fail_layer(doserr::file_not_found);
    auto st = stat_entry("", *host);
    if (!st) return fail(doserr::file_not_found);
    std::string full = dos().full_dos_path(path);
    // A full path of three characters is a bare root such as "C:\".
    if (full.size() <= 3) return fail(doserr::path_not_found);  // the root has no entry
    if (r_.al() == 0) {
        r_.set_cx(st->attrib);
        r_.set_ax(st->attrib);
        return r_.ok();
    }
    if ((r_.cx() & ~kAttrMask) != 0) return fail(doserr::access_denied);
    // The host keeps the read-only bit; hidden, system and archive are not stored.
    if (!(st->attrib & dos::FA_DIREC)) set_read_only(*host, r_.cx() & dos::FA_RDONLY);
    r_.ok();
}

void Int21::ioctl() {
    uint8_t al = r_.al();
    // Answered before the handle lookup, because BL holds a drive here: 0 is the current one, 1 is
    // A:. AX is 0 for removable and 1 for fixed.
    if (al == 0x08) {  // removable media: A: and B: are floppies
        int d = r_.bl() == 0 ? dos().current_drive() : r_.bl() - 1;
        if (!dos().drive_exists(d)) return fail(doserr::invalid_drive);
        r_.set_ax(d < 2 ? 0 : 1);
        return r_.ok();
    }
    if (al > 0x07 || al == 0x02 || al == 0x03 || al == 0x04 || al == 0x05) {
        return fail(doserr::invalid_function);
    }
    Entry* e = entry(r_.bx());
    if (!e) return fail(doserr::invalid_handle);
    switch (al) {
        case 0x00: {
            uint16_t info;
            if (e->device()) {
                info = e->kind == Entry::Kind::con   ? kInfoCon
                       : e->kind == Entry::Kind::nul ? kInfoNul
                                                     : kInfoDev;
                if (e->raw) info |= kInfoRaw;
            } else {
                // Bit 7 stays clear, which tells a file from a device. An unwritten file on C:
                // gives 2 with 0x40 added, 0x42.
                info = uint16_t(e->drive & 0x3F);
                if (!e->written) info |= kInfoClean;
            }
            r_.set_dx(info);
            r_.set_ax(info);
            return r_.ok();
        }
        case 0x01:
            if (!e->device()) return fail(doserr::invalid_function);
            e->raw = (r_.dl() & kInfoRaw) != 0;
            return r_.ok();
        case 0x06: {
            bool ready;
            if (e->kind == Entry::Kind::con && !e->borrowed) {
                ready = !s_.con_pending_.empty() || s_.m_.keyboard().ready();
            } else if (e->device()) {
                ready = false;
            } else {
                // The size is found by moving to the end, so the position must be put back or the
                // program's next read would start there.
                long at = e->f->tell();
                e->f->seek(0, dos::SEEK_FROM_END);
                long end = e->f->tell();
                e->f->seek(at, dos::SEEK_FROM_START);
                ready = at < end;
            }
            r_.set_al(ready ? 0xFF : 0x00);
            return r_.ok();
        }
        case 0x07:
            r_.set_al(0xFF);
            return r_.ok();
    }
}

void Int21::file_date() {
    Entry* e = entry(r_.bx());
    if (!e) return fail(doserr::invalid_handle);
    if (r_.al() > 1) return fail(doserr::invalid_function);
    if (r_.al() == 1) {
        // The stamp is only held here, date in the high word and time in the low one, until
        // finish_close() puts it on the file. For a device the call succeeds without effect.
        if (!e->device()) e->stamp = uint32_t(r_.dx()) << 16 | r_.cx();
        return r_.ok();
    }
    uint16_t date = 0, time = 0;
    // The order matters: a date the program set wins over the creation date, and the host is asked
    // only for a file that was opened, not created. Devices report the present time.
    if (e->stamp) {
        date = uint16_t(*e->stamp >> 16);
        time = uint16_t(*e->stamp);
    } else if (e->created) {
        date = e->created_date;
        time = e->created_time;
    } else if (!e->device()) {
        auto host = dos().host_path(e->path, true);
        auto st = host ? stat_entry("", *host) : std::nullopt;
        if (st) {
            date = st->date;
            time = st->time;
        }
    } else {
        std::time_t now = s_.now();
        date = dos_date(now);
        time = dos_time(now);
    }
    r_.set_cx(time);
    r_.set_dx(date);
    r_.ok();
}

}  // namespace pc
