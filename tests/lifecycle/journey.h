// What a user types to install the demo: the key list of one installation,
// with the places ("stops") where the installer waits and which messages its
// screen shows there.
#pragma once

#include <string>
#include <vector>

namespace life {

enum class Startup { apply, record_only, preview_then_apply };

struct Plan {
    int sprache = 1;
    char modus = '1';        // '1' automatic, '2' with questions
    std::string components;  // the chosen components' digits, "134"
    Startup startup = Startup::apply;
    // Another directory than the offered one is typed in mode '2'.
    std::string directory = "C:\\VX";
    // No CD board answers: the board step asks, and the user takes the standard driver.
    bool board_asks = false;
    bool has(int component) const;
    std::string folder() const { return directory.substr(3); }  // relative to the root of C:
};

struct Stop {
    std::string name;
    size_t keys = 0;               // keys typed before the installer waits here
    std::vector<std::string> ids;  // messages the screen shows while it waits
};

struct Journey {
    std::vector<std::string> keys;
    std::vector<Stop> stops;
    std::string list() const;                  // the whole key list
    std::string list_to(const Stop& s) const;  // the keys up to the stop
};

// The journey through the demo installation, from the language menu to the
// closing screen.
Journey installation(const Plan& plan);

// "VXINST.EXE" started from A:\ as the README says.
inline const char* const INSTALLER = "VXINST.EXE";

}  // namespace life
