// COPY: a file to a file or into a directory, wildcards in the source, /V.
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "pc/api.h"
#include "pc/dos/commands.h"
#include "pc/dos/dos.h"
#include "pc/dos/interpreter.h"
#include "pc/dos/lookup.h"
#include "pc/dos/stream.h"
#include "pc/machine/machine.h"

namespace pc::shell {

namespace {

// Switches COPY accepts; the copy is always binary and verified by the drive.
bool known_switch(const std::string& s) {
    return s == "V" || s == "Y" || s == "-Y" || s == "A" || s == "B";
}

enum class Written { ok, read_error, not_created, no_space };

// A stream on a path, or on what a lookup of it has just found.
dos::FILE* open_path(Machine& m, const std::string& path, const Resolved* found, const char* mode) {
    return found ? m.dos().open(*found, mode, &current()) : dos::fopen(path.c_str(), mode);
}

// One source into its target (appended when combining), by the host itself.
Written copy_one(Machine& m, const std::string& from, const std::string& to, bool append,
                 bool keep_time, const Resolved* from_found = nullptr,
                 const Resolved* to_found = nullptr) {
    dos::FILE* in = open_path(m, from, from_found, "rb");
    if (in == nullptr) return Written::read_error;
    dos::FILE* out = open_path(m, to, to_found, append ? "ab" : "wb");
    if (out == nullptr) {
        dos::fclose(in);
        return Written::not_created;
    }
    const dos::FILE::Copied c = out->copy_from(*in, keep_time);
    dos::fclose(in);
    const bool closed = dos::fclose(out) == 0;
    if (c == dos::FILE::Copied::read_failed) return Written::read_error;
    return c == dos::FILE::Copied::ok && closed ? Written::ok : Written::no_space;
}

// One part of a wildcard target name: '?' keeps the source's character, '*'
// the rest of the source's part.
std::string map_part(const std::string& pattern, const std::string& part) {
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '*') {
            if (i < part.size()) out += part.substr(i);
            break;
        }
        if (pattern[i] == '?') {
            if (i < part.size()) out += part[i];
        } else {
            out += pattern[i];
        }
    }
    return out;
}

std::string map_name(const std::string& pattern, const std::string& name) {
    auto split = [](const std::string& s) {
        const size_t dot = s.find('.');
        return dot == std::string::npos ? std::pair{s, std::string()}
                                        : std::pair{s.substr(0, dot), s.substr(dot + 1)};
    };
    const auto [pb, pe] = split(pattern);
    const auto [nb, ne] = split(name);
    const std::string base = map_part(pb, nb), ext = map_part(pe, ne);
    return ext.empty() ? base : base + "." + ext;
}

bool names_directory(Machine& m, const std::string& path) {
    if (path.empty()) return true;
    const char last = path.back();
    // "C:" is a drive's current directory; "NUL:" is a device.
    const bool drive_only = path.size() == 2 && last == ':';
    return last == '\\' || last == '/' || drive_only || is_directory(m, path);
}

std::vector<std::string> matching(const std::string& pattern) {
    std::vector<std::string> names;
    dos::ffblk blk{};
    for (int r = dos::findfirst(pattern.c_str(), &blk, 0); r == 0; r = dos::findnext(&blk)) {
        names.push_back(blk.name);
    }
    return names;
}

// Whether the looked-up target is the existing host file `host`: only a
// target that exists is looked at on the host.
bool same_host_file(const std::string& host, const std::optional<Resolved>& to) {
    if (!to || !to->exists || to->device != dospath::Device::none) return false;
    struct stat sa {
    }, sb{};
    return stat(host.c_str(), &sa) == 0 && stat(to->host.c_str(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

void copied(unsigned n) { dos::printf("%9u file(s) copied\n", n); }

}  // namespace

int cmd_copy(Interpreter& in, const Args& a) {
    Machine& m = in.machine();
    // One command, one call into the layer: its lookups share one look at
    // the host's change notices.
    Drives::Call call(m.dos().drives());
    for (const auto& s : a.words.switches) {
        if (!known_switch(s)) {
            dos::printf("Invalid switch - /%s\n", s.c_str());
            return 1;
        }
    }
    const auto& args = a.words.args;
    if (args.empty()) {
        dos::printf("Required parameter missing\n");
        return 1;
    }
    if (args.size() > 2) {
        dos::printf("Too many parameters - %s\n", args[2].c_str());
        return 1;
    }
    const std::string& source = args[0];
    const std::string target = args.size() > 1 ? args[1] : "";
    // One lookup of the source gives its kind and, for one plain file named
    // without wildcards, the name a search would list: no search, no look at
    // the host for a size and date nobody reads.
    const auto src = source.empty() ? std::nullopt : m.dos().lookup(source, true);
    const bool source_is_dir = src && src->directory;
    const std::string pattern = source_is_dir ? join_path(source, "*.*") : source;
    const bool one_file = src && src->plain && src->device == dospath::Device::none &&
                          !src->parts.empty() && !has_wildcards(source);
    const auto names = one_file ? std::vector<std::string>{src->parts.back()} : matching(pattern);
    if (names.empty()) {
        dos::printf("File not found - %s\n", upper(source).c_str());
        copied(0);
        return 1;
    }

    const bool several = source_is_dir || has_wildcards(pattern);
    const bool into_dir = names_directory(m, target);
    const bool renaming = !into_dir && has_wildcards(target);
    const bool combine = several && !into_dir && !renaming;  // all sources into one file
    const std::string from_dir = directory_part(pattern);
    unsigned done = 0;
    int status = 0;
    bool first = true;
    for (const auto& name : names) {
        const std::string from = from_dir + name;
        const std::string to = into_dir ? join_path(target, name)
                               : renaming
                                   ? directory_part(target) + map_name(name_part(target), name)
                                   : target;
        // One file: the target is looked up once, for this test and its open.
        const auto to_found = one_file ? m.dos().lookup(to, false) : std::nullopt;
        if (one_file ? same_host_file(src->host, to_found) : same_file(m, from, to)) {
            if (combine) continue;  // the target itself is not read into itself
            dos::printf("File cannot be copied onto itself\n");
            status = 1;
            continue;
        }
        if (several) dos::printf("%s\n", upper(from).c_str());
        // A copy keeps the file's date; a combined file is new.
        const Written w =
            one_file ? copy_one(m, from, to, false, true, &*src, to_found ? &*to_found : nullptr)
                     : copy_one(m, from, to, combine && !first, !combine);
        if (w == Written::read_error) {
            dos::printf("Read error - %s\n", upper(from).c_str());
            status = 1;
            continue;
        }
        if (w == Written::not_created) {
            dos::printf("File creation error\n");
            status = 1;
            continue;
        }
        if (w == Written::no_space) {
            dos::printf("Insufficient disk space\n");
            status = 1;
            break;
        }
        if (!combine || first) ++done;
        first = false;
    }
    copied(done);
    return status;
}

}  // namespace pc::shell
