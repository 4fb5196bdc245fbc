/*
 * Turns a Plan into the key presses and checkpoints of one scripted installation. installation()
 * walks the installer's screens in order and feeds a Builder, which appends keys and marks each
 * stop with the number of keys typed so far. A stop must therefore be recorded before the keys
 * that answer it. The branches depend on the mode, the chosen components and the disk currently
 * inserted. Journey::list() and list_to() then join all the keys, or those up to one stop, into
 * the comma-separated text given to the installer.
 */
#include "journey.h"

#include <initializer_list>

#include "texts.h"

namespace life {

namespace {

constexpr int COMPONENTS = 5;  // the demo offers five

// Both ends are included and numbers below 10 get a leading zero: ids("ins", 1, 14) gives ins01 to
// ins14.
std::vector<std::string> ids(const char* prefix, int from, int to) {
    std::vector<std::string> out;
    for (int i = from; i <= to; ++i)
        out.push_back(prefix + std::string(i < 10 ? "0" : "") + std::to_string(i));
    return out;
}

std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

class Builder {
  public:
    void keys(std::initializer_list<const char*> ks) {
        for (const char* k : ks) j_.keys.push_back(k);
    }
    void stop(const std::string& name, std::vector<std::string> shown) {
        // The key count is an index into the same journey's list, so keys added later leave
        // earlier stops valid.
        j_.stops.push_back({name, j_.keys.size(), std::move(shown)});
    }
    // The disk prompt for disk n, answered by inserting it and pressing a key.
    void change_to(int disk, const std::string& behind, std::vector<std::string> also = {}) {
        stop("disk " + std::to_string(disk) + " prompt " + behind,
             joined({{"mes01", "mes02", "mes03", "mes04"}, also}));
        j_.keys.push_back("disk:" + std::to_string(disk));
        keys({"Enter"});
        disk_ = disk;
    }
    int disk() const { return disk_; }
    Journey done() { return std::move(j_); }

  private:
    Journey j_;
    // Tracks the inserted disk, starting with disk 1, so that installation() adds a prompt only
    // where a change is due.
    int disk_ = 1;
};

// The [AUTOEXEC] and [CONFIG] lines the preview lists for the choice.
std::vector<std::string> preview_ids(const Plan& p) {
    std::vector<std::string> out = {"sco03", "cfg12", "sco02", "rem05"};
    if (p.has(1)) out.insert(out.end(), {"rem01", "rem02"});
    if (p.has(2)) out.push_back("rem03");
    if (p.has(3)) out.push_back("rem04");
    if (!p.has(1) && !p.has(2)) out.push_back("sco01");
    return out;
}

}  // namespace

bool Plan::has(int component) const {
    // Works for single digits only: component 3 looks for '3' in "134".
    return components.find(char('0' + component)) != std::string::npos;
}

std::string Journey::list() const {
    std::string s;
    for (const auto& k : keys) s += (s.empty() ? "" : ",") + k;
    return s;
}

std::string Journey::list_to(const Stop& stop) const {
    std::string s;
    // The stop must belong to this journey, since its count indexes keys unchecked.
    for (size_t i = 0; i < stop.keys; ++i) s += (s.empty() ? "" : ",") + keys[i];
    return s;
}

Journey installation(const Plan& p) {
    Builder b;
    const bool asks = p.modus == '2';
    // sprache counts from 1, hence the - 1. The temporary string lives until keys() has copied it.
    b.keys({std::string(1, languages()[size_t(p.sprache - 1)].key).c_str()});
    b.stop("components", {"mai02", "mai08", "fea00", "fea01", "fea02", "fea03", "fea04", "fea05",
                          "fea11", "fea12"});
    // Down follows each entry, chosen or not, to keep the cursor in step with k: "13" gives Space,
    // Down, Down, Space, Down, Down, Down.
    for (int k = 1; k <= COMPONENTS; ++k) {
        if (p.has(k)) b.keys({"Space"});
        b.keys({"Down"});
    }
    b.keys({"F10"});
    b.stop("installation mode", {"man01", "man02", "man11", "man12"});
    if (asks)
        b.keys({"Down", "Space", "F10"});
    else
        b.keys({"Space", "F10"});

    if (asks) {
        b.stop("rights", joined({{"des01", "des02", "mai08"}, ids("ins", 1, 14)}));
        b.keys({"Enter"});
        b.stop("directory", {"mai09", "get01", "get02", "cfg04", "cfg05", "cfg06"});
        if (p.directory == "C:\\VX") {
            b.keys({"Enter"});
        } else {
            b.keys({"Down", "Enter"});
            b.stop("typed directory", {"get01", "get03"});
            // The quoted directory is one entry of the key list, followed by its own Enter.
            b.keys({("\"" + p.directory + "\"").c_str(), "Enter"});
        }
        if (p.has(4)) {
            b.stop("windows directory", joined({{"gwi01", "gwi06"}, ids("gwi", 2, 5)}));
            b.keys({"Enter"});
        }
    }
    // Disk 2 holds the texts of components 1, 2 and 5, and the Windows files.
    if (p.has(1) || p.has(2) || p.has(5)) b.change_to(2, "for the files", {"fco01", "fco02"});
    if (asks && p.has(1) && p.has(2)) {
        // VXCDINFO.TXT belongs to both components: the second copy finds the first.
        b.stop("overwrite", {"fco06", "fco07", "fco08"});
        b.keys({"Enter"});
    }
    // Reached with disk 1 still in only when component 4 is chosen without 1, 2 and 5, as in "34".
    if (p.has(4) && b.disk() != 2) b.change_to(2, "for the Windows files", {"wco01"});
    if (asks) {
        b.stop("windows files copied", {"wco01", p.has(4) ? "wco02" : "wco05", "wco03"});
        b.keys({"Enter"});
    }
    // With component 3 alone no disk was changed, so neither prompt appears.
    if (b.disk() != 1) b.change_to(1, "after copying");
    if (asks && p.board_asks) {
        b.stop("board notice", {"cdb04", "cdb05", "cdb06"});
        b.keys({"Enter"});
        b.stop("board choice", {"cdb01", "cdb02", "cdb03", "cdb11", "cdb12"});
        b.keys({"Down", "Space", "F10"});
    }

    if (asks) {
        b.stop("start-up files", joined({{"cfg01", "cfg02", "cfg03", "cfg08"}, ids("cfg", 4, 7)}));
        switch (p.startup) {
            case Startup::apply:
                b.keys({"Enter"});
                break;
            case Startup::record_only:
                b.keys({"Down", "Enter"});
                break;
            case Startup::preview_then_apply:
                b.keys({"Down", "Down", "Down", "Enter"});
                b.stop("preview", preview_ids(p));
                // Two Enters with no stop between them: only the preview screen itself is checked.
                b.keys({"Enter", "Enter"});
                break;
        }
    }
    // Must stay the last stop: the full-drive test takes stops.back() to end its keys here, before
    // the final Enter.
    b.stop("closing", ids("ien", 1, 13));
    b.keys({"Enter"});
    return b.done();
}

}  // namespace life
