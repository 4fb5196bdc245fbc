/*
 * Works out from a Plan what an installation should leave behind: the files, the start-up files,
 * SYSTEM.INI, the uninstall log and the change record. The results are built from the plan, the
 * message texts and the seed lines handed in, without looking at a PC. Small builders supply the
 * driver lines, so CONFIG.SYS and the change record expect the same wording. Whether the start-up
 * files are changed or left alone is decided in one place, which most of the functions ask.
 */
#include "expect.h"

#include <algorithm>

namespace life {

namespace {

// The script's lines with "#" standing for the installation directory.
std::string enabler_line(const Plan& p) {
    return "DEVICE=" + p.directory + "\\VXPOINT.EXE /F" + p.directory + "\\VXPOINT.INI";
}
std::string cdrom_line(const Plan& p) {
    return "DEVICE=" + p.directory + "\\VXCDROM.SYS /D:VXCD001";
}
// The names VXCD001 and VXCD002 in the driver lines come back as /D: switches in log_after and
// change_record, so they have to be changed together.
std::string board_line(const Plan& p) {
    return "DEVICE=" + p.directory + "\\TETRA-CD.SYS /D:VXCD002";
}
std::string dir_line(const Plan& p) { return "SET VXCD=" + p.directory; }

// With modus '1' the startup choice doesn't count. When this is false, the start-up files equal
// the seed, CHANGES.VX is expected and the log stops before [CONFIG].
bool applied(const Plan& p) { return p.modus == '1' || p.startup != Startup::record_only; }

void add(std::vector<std::string>& v, std::initializer_list<std::string> more) {
    v.insert(v.end(), more);
}

}  // namespace

std::vector<std::string> installed_files(const Plan& p) {
    std::vector<std::string> f = {"UNINST.EXE", "UNINST.TXT"};
    if (p.has(1)) add(f, {"VXPOINT.EXE", "VXPOINT2.EXE", "VXPOINT.INI", "VXCDROM.SYS"});
    if (p.has(2)) add(f, {"KBOARD.SYS", "GBOARD.SYS", "TETRA-CD.SYS"});
    if (p.has(1) || p.has(2)) add(f, {"VXCDINFO.TXT"});
    if (p.has(5)) add(f, {"README.TXT", "MANUAL.TXT"});
    if (!applied(p)) add(f, {"CHANGES.VX"});
    // Same order as DemoPc::files_c, so the two lists can be compared directly. Component 2 alone,
    // applied, gives GBOARD.SYS, KBOARD.SYS, TETRA-CD.SYS, UNINST.EXE, UNINST.TXT, VXCDINFO.TXT.
    std::sort(f.begin(), f.end());
    return f;
}

std::vector<std::string> windows_files(const Plan& p) {
    if (!p.has(4)) return {};
    return {"VXCDMCI.DRV", "VXCDPLAY.HLP"};
}

// The lines of component 1 come before the user's own, those of component 2 after them. With both
// chosen, a seed of 10 lines grows to 18: 4 in front, 2 empty ones and 2 at the end.
std::vector<std::string> config_after(const Plan& p, const Texts& t,
                                      const std::vector<std::string>& seed) {
    if (!applied(p)) return seed;
    const int l = p.sprache;
    std::vector<std::string> c;
    if (p.has(1))
        add(c, {"REM  " + t.text(l, "rem01"), enabler_line(p), "REM  " + t.text(l, "rem02"),
                cdrom_line(p)});
    c.insert(c.end(), seed.begin(), seed.end());
    add(c, {"", ""});  // the file is made to end in an empty line first
    if (p.has(2)) add(c, {"REM  " + t.text(l, "rem03"), board_line(p)});
    return c;
}

std::vector<std::string> autoexec_after(const Plan& p, const Texts& t,
                                        const std::vector<std::string>& seed) {
    if (!applied(p)) return seed;
    std::vector<std::string> a = {"@REM  " + t.text(p.sprache, "rem05"), "@" + dir_line(p)};
    for (const auto& line : seed)
        a.push_back(p.has(3) && line == USER_MSCDEX ? MERGED_MSCDEX : line);
    a.push_back("");
    return a;
}

// Takes no plan: the driver is added whichever components are chosen, in step with the [OPTION]
// entry that log_after always writes.
std::vector<std::string> system_ini_after(const std::vector<std::string>& seed) {
    std::vector<std::string> s;
    for (const auto& line : seed)
        s.push_back(line == "drivers=mmsystem.dll" ? line + " vxcdmci.drv" : line);
    return s;
}

// The order is part of the expectation, so nothing is sorted here. With components 1 and 2
// VXCDINFO.TXT appears twice, while installed_files names it once.
std::vector<std::string> log_after(const Plan& p) {
    const std::string d = p.directory + "\\";
    std::vector<std::string> log = {"[DIRECTORY]", p.directory, "[FILE]", d + "UNINST.EXE"};
    if (p.has(1))
        add(log, {d + "VXPOINT.EXE", d + "VXPOINT2.EXE", d + "VXPOINT.INI", d + "VXCDROM.SYS"});
    if (p.has(2)) add(log, {d + "KBOARD.SYS", d + "GBOARD.SYS", d + "TETRA-CD.SYS"});
    // One entry per chosen component the file belongs to.
    if (p.has(1)) add(log, {d + "VXCDINFO.TXT"});
    if (p.has(2)) add(log, {d + "VXCDINFO.TXT"});
    if (p.has(5)) add(log, {d + "README.TXT", d + "MANUAL.TXT"});
    add(log, {"[OPTION]", "WINDOWS\\SYSTEM.INI|drivers=|vxcdmci.drv"});
    // Untouched start-up files leave nothing to take out again, so both of their sections are
    // missing.
    if (!applied(p)) return log;
    add(log, {"[CONFIG]"});
    if (p.has(1)) add(log, {"VXPOINT.EXE", "VXCDROM.SYS"});
    if (p.has(2)) add(log, {"TETRA-CD.SYS"});
    add(log, {"[AUTOEXEC]"});
    // Each MSCDEX line's key, and the switch merged into the user's own call.
    if (p.has(3))
        add(log, {"MSCDEX.EXE /D:VXCD001", "MSCDEX|/D:VXCD001", "MSCDEX.EXE /D:VXCD002",
                  "MSCDEX|/D:VXCD002"});
    // The key ends at the equals sign, the part of dir_line that is the same for every directory.
    add(log, {"SET VXCD="});
    return log;
}

std::string change_record(const Plan& p, const Texts& t) {
    const int l = p.sprache;
    auto entry = [&](const std::string& place, const std::string& text) {
        return t.text(l, "cco08") + " " + place + "\n   " + text + "\n";
    };
    std::string config, autoexec;
    if (p.has(1))
        config += entry(t.text(l, "cco05"), enabler_line(p)) +
                  entry(t.text(l, "cco06") + " [\\vxpoint.exe]", cdrom_line(p));
    if (p.has(2)) config += entry(t.text(l, "cco04"), board_line(p));
    // Without components 1 and 2 a fixed text fills the CONFIG.SYS part. The AUTOEXEC.BAT part
    // needs none, as it always holds the SET line.
    if (config.empty()) config = t.text(l, "cco02");
    // The seed has an MSCDEX call of the user's own: the record says to add
    // each switch to it, one after the other.
    if (p.has(3))
        autoexec += t.text(l, "cco09") + " /D:VXCD001\n   " + USER_MSCDEX + "\n" +
                    t.text(l, "cco09") + " /D:VXCD002\n   " + USER_MSCDEX + " /D:VXCD001\n";
    autoexec += entry(t.text(l, "cco05"), dir_line(p));
    return "\n" + t.text(l, "cco03") + "\n\n" + config + "\n" + t.text(l, "cco01") + "\n\n" +
           autoexec;
}

// Matches anywhere in the line and with exact case. The directory test also catches lines that
// merely mention the folder; an empty directory would match every line.
bool names_kit_entry(const std::string& line, const Plan& p) {
    for (const char* key : {"VXPOINT.EXE", "VXCDROM.SYS", "TETRA-CD.SYS", "SET VXCD="})
        if (line.find(key) != std::string::npos) return true;
    return line.find(p.directory) != std::string::npos;
}

}  // namespace life
