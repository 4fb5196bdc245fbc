// DEL, TYPE, DIR, CD, MD, RD.
#include <algorithm>
#include <string>
#include <vector>

#include "pc/api.h"
#include "pc/dos/commands.h"
#include "pc/dos/interpreter.h"
#include "pc/dos/lookup.h"

namespace pc::shell {

namespace {

// The shell's built-in file commands, which take words that are already split and return 0 or 1 as
// their exit status. DEL, TYPE, MD and RD pass through one_argument first; it prints the complaint
// itself, so they only return 1. DEL and DIR turn a directory name into a search for *.* inside
// it, and find_all gathers the whole result before they act on it. DIR and CD fall back on the
// current directory when no argument is given.
bool one_argument(const Args& a) {
    if (!a.words.switches.empty()) {
        dos::printf("Invalid switch - /%s\n", a.words.switches[0].c_str());
        return false;
    }
    if (a.words.args.empty()) {
        dos::printf("Required parameter missing\n");
        return false;
    }
    if (a.words.args.size() > 1) {
        dos::printf("Too many parameters - %s\n", a.words.args[1].c_str());
        return false;
    }
    return true;
}

// Each match is copied out because findnext refills the same block. A failed search and one
// without matches both give an empty list.
std::vector<dos::ffblk> find_all(const std::string& pattern, int attrib) {
    std::vector<dos::ffblk> found;
    dos::ffblk blk{};
    for (int r = dos::findfirst(pattern.c_str(), &blk, attrib); r == 0; r = dos::findnext(&blk)) {
        found.push_back(blk);
    }
    return found;
}

bool matches_everything(const std::string& name) {
    const std::string n = upper(name);
    return n == "*.*" || n == "*" || n == "????????.???";
}

// Thousands separated as DOS 6 prints sizes: "1,234,567".
std::string grouped(unsigned long long n) {
    const std::string digits = std::to_string(n);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever the digits left are a multiple of three: for 1234567 before the
        // 2 (six left) and the 5 (three left). The test on i keeps 123 from starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

void dir_entry(const dos::ffblk& f) {
    std::string name = f.name, ext;
    const size_t dot = name.find('.');
    // A dot in first place doesn't split, so the entries "." and ".." keep their names.
    if (dot != std::string::npos && dot > 0) {
        ext = name.substr(dot + 1);
        name = name.substr(0, dot);
    }
    // Day, month and years since 1980 share one packed word; a stored 20 (the year 2000) gives (20
    // + 80) % 100 and prints as 00.
    const int day = f.date & 0x1F, month = (f.date >> 5) & 0x0F, year = ((f.date >> 9) + 80) % 100;
    int hour = f.time >> 11;
    const int minute = (f.time >> 5) & 0x3F;
    const char half = hour >= 12 ? 'p' : 'a';
    // Hour 0 becomes 12a, 12 stays 12p and 13 becomes 1p; the half must be picked before the hour
    // is reduced.
    hour = hour % 12 == 0 ? 12 : hour % 12;
    // The <DIR> text is 14 characters wide, to fill the size column.
    const std::string size = (f.attrib & dos::FA_DIREC) ? "    <DIR>     " : grouped(f.size);
    dos::printf("%-8s %-3s %14s %02d-%02d-%02d  %2d:%02d%c\n", name.c_str(), ext.c_str(),
                size.c_str(), month, day, year, hour, minute, half);
}

}  // namespace

int cmd_del(Interpreter& in, const Args& a) {
    if (!one_argument(a)) return 1;
    std::string pattern = a.words.args[0];
    // This comes before the test below, so that naming a directory also asks for confirmation.
    if (is_directory(in.machine(), pattern)) pattern = join_path(pattern, "*.*");
    if (matches_everything(name_part(pattern))) {
        dos::printf("All files in directory will be deleted!\nAre you sure (Y/N)?");
        const std::string answer = read_console_line(1);
        // Just Enter counts as no, and declining is not an error: the status is 0.
        if (answer.empty() || (answer[0] != 'Y' && answer[0] != 'y')) return 0;
    }
    const auto found = find_all(pattern, 0);
    if (found.empty()) {
        dos::printf("File not found\n");
        return 1;
    }
    int status = 0;
    // Found names carry no path, so the pattern's directory is put back in front of each.
    const std::string dir = directory_part(pattern);
    for (const auto& f : found) {
        // One refused file doesn't stop the rest; it only turns the final status to 1.
        if (dos::remove((dir + f.name).c_str()) != 0) {
            dos::printf("Access denied - %s\n", f.name);
            status = 1;
        }
    }
    return status;
}

int cmd_type(Interpreter&, const Args& a) {
    if (!one_argument(a)) return 1;
    const std::string& name = a.words.args[0];
    dos::FILE* f = has_wildcards(name) ? nullptr : dos::fopen(name.c_str(), "rt");
    if (f == nullptr) {
        dos::printf("File not found - %s\n", upper(name).c_str());
        return 1;
    }
    for (int c = dos::fgetc(f); c != dos::END; c = dos::fgetc(f)) dos::putchar(c);
    dos::fclose(f);
    return 0;
}

int cmd_dir(Interpreter& in, const Args& a) {
    std::string pattern = a.words.args.empty() ? "*.*" : a.words.args[0];
    // The directory test goes first, or a directory GAMES would be searched for as GAMES.*. A
    // plain README does become README.*.
    if (is_directory(in.machine(), pattern)) {
        pattern = join_path(pattern, "*.*");
    } else if (name_part(pattern).find('.') == std::string::npos && !has_wildcards(pattern)) {
        pattern += ".*";
    }
    const std::string dir = directory_part(pattern);
    const bool has_drive = dir.size() >= 2 && dir[1] == ':';
    // Drives count from 0 here (C: is 2), while getdfree and getcurdir take them from 1.
    const int drive = has_drive ? (upper(dir)[0] - 'A') : dos::getdisk();
    const std::string shown = full_path_upper(in.machine(), dir.empty() ? "." : dir);

    dos::ffblk label{};
    // The label is searched for in the root, whatever directory is listed.
    const std::string root = std::string(1, char('A' + drive)) + ":\\*.*";
    if (dos::findfirst(root.c_str(), &label, dos::FA_LABEL) == 0)
        dos::printf("\n Volume in drive %c is %s\n", 'A' + drive, label.name);
    else
        dos::printf("\n Volume in drive %c has no label\n", 'A' + drive);
    dos::printf(" Directory of %s\n\n", shown.c_str());
    auto found = find_all(pattern, dos::FA_DIREC | dos::FA_RDONLY | dos::FA_ARCH);
    if (found.empty()) {
        dos::printf("File not found\n");
        return 1;
    }
    std::stable_sort(found.begin(), found.end(), [](const dos::ffblk& x, const dos::ffblk& y) {
        // Strings are built because comparing the name arrays directly would compare their
        // addresses.
        return std::string(x.name) < std::string(y.name);
    });
    unsigned long long bytes = 0;
    unsigned files = 0;
    for (const auto& f : found) {
        dir_entry(f);
        if (!(f.attrib & dos::FA_DIREC)) {
            ++files;
            bytes += f.size;
        }
    }
    dos::printf("%9u file(s) %14s bytes\n", files, grouped(bytes).c_str());
    dos::dfree d{};
    if (dos::getdfree(drive + 1, &d) == 0) {
        // The leading 1ull makes the whole product 64 bits wide, so large drives don't overflow
        // it.
        const unsigned long long avail =
            1ull * d.avail_clusters * d.sectors_per_cluster * d.bytes_per_sector;
        dos::printf("%25s bytes free\n", grouped(avail).c_str());
    }
    return 0;
}

int cmd_cd(Interpreter&, const Args& a) {
    const std::string arg = a.words.args.empty() ? "" : a.words.args[0];
    // A bare drive such as "C:" shows that drive's directory instead of changing to it.
    if (arg.empty() || (arg.size() == 2 && arg[1] == ':')) {
        const int drive = arg.empty() ? dos::getdisk() : upper(arg)[0] - 'A';
        char dir[80] = "";
        if (dos::getcurdir(drive + 1, dir) != 0) {
            dos::printf("Invalid drive\n");
            return 1;
        }
        dos::printf("%c:\\%s\n", 'A' + drive, dir);
        return 0;
    }
    if (dos::chdir(arg.c_str()) != 0) {
        dos::printf("Invalid directory\n");
        return 1;
    }
    return 0;
}

int cmd_md(Interpreter&, const Args& a) {
    if (!one_argument(a)) return 1;
    if (dos::mkdir(a.words.args[0].c_str()) != 0) {
        dos::printf("Unable to create directory\n");
        return 1;
    }
    return 0;
}

int cmd_rd(Interpreter&, const Args& a) {
    if (!one_argument(a)) return 1;
    if (dos::rmdir(a.words.args[0].c_str()) != 0) {
        dos::printf("Invalid path, not directory,\nor directory not empty\n");
        return 1;
    }
    return 0;
}

}  // namespace pc::shell
