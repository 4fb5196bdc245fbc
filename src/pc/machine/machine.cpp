/*
 * Puts together one virtual PC from its parsed machine file and takes it apart again. The
 * constructor checks the settings, makes the bus, then the parts that work on it; the DOS kernel
 * waits for the first request. The environment is merged afresh on each call from the file's
 * section, the defaults and the added values. Console output goes byte by byte to the screen and,
 * as UTF-8, to the front-end if one is set.
 */
#include "pc/machine/machine.h"

#include <algorithm>
#include <cctype>

#include "pc/bios/bda.h"
#include "pc/bios/clock.h"
#include "pc/bios/keyboard.h"
#include "pc/bios/screen.h"
#include "pc/bios/speaker.h"
#include "pc/bus/bus.h"
#include "pc/devices/device.h"
#include "pc/dos/dos.h"
#include "pc/dos/kernel.h"
#include "pc/dos/paths.h"
#include "pc/front/cp437.h"
#include "pc/front/frontend.h"
#include "pc/front/headless.h"
#include "pc/machine/settings.h"

namespace pc {

namespace {

using dospath::upper;

std::string name_of(const std::string& name_value) {
    return name_value.substr(0, name_value.find('='));
}

// Sets NAME=value in the list, in place when present; an empty value removes it.
void put_env(std::vector<std::string>& env, const std::string& name, const std::string& value) {
    // Compares the whole name before '=', so PATH does not match PATHX=1. Case counts: the callers
    // pass the name in upper case.
    auto it = std::find_if(env.begin(), env.end(),
                           [&](const std::string& e) { return name_of(e) == name; });
    if (value.empty()) {
        if (it != env.end()) env.erase(it);
    } else if (it != env.end()) {
        *it = name + "=" + value;
    } else {
        env.push_back(name + "=" + value);
    }
}

}  // namespace

Machine::Machine(Ini ini) : ini_(std::move(ini)) {
    settings_ = std::make_unique<Settings>(read_settings(ini_));  // throws before anything is built
    const Settings& s = *settings_;
    bus_ = std::make_unique<Bus>();
    bda::init(*bus_, s.mono);
    clock_ = std::make_unique<Clock>(*bus_, s.loop_ns);
    screen_ = std::make_unique<Screen>(*bus_, s.mono);
    // A part given *this must not use a later one while it is being built: dos_ is still null
    // here.
    keyboard_ = std::make_unique<Keyboard>(*this);
    speaker_ = std::make_unique<Speaker>(*clock_);
    dos_ = std::make_unique<Dos>(*this);
    install_pcic(*this, devices_);
    install_lpt(*this, devices_);
}

Machine::~Machine() {
    // The bus, DOS and the devices all still exist while the kernel is destroyed.
    kernel_.reset();
    // Devices hold bus registrations: they go before the bus.
    devices_.clear();
}

Kernel& Machine::kernel() {
    if (!kernel_) kernel_ = std::make_unique<Kernel>(*this);
    return *kernel_;
}

std::string Machine::dos_version() const {
    return ini_.get_or("dos", "version", "MS-DOS Version 6.22");
}

void Machine::add_environment(const std::string& name_value) { extra_env_.push_back(name_value); }

std::vector<std::string> Machine::initial_environment() const {
    std::vector<std::string> env;
    if (const auto* sec = ini_.section("environment")) {
        for (const auto& e : sec->entries) put_env(env, upper(e.key), e.value);
    }
    auto has = [&](const std::string& n) {
        return std::any_of(env.begin(), env.end(),
                           [&](const std::string& e) { return name_of(e) == n; });
    };
    // The defaults go in before the added values: an added "PATH=" removes PATH for good, whereas
    // an empty PATH in the machine file gets the default back.
    if (!has("PATH")) env.insert(env.begin(), "PATH=C:\\DOS");
    if (!has("COMSPEC")) env.insert(env.begin(), "COMSPEC=C:\\COMMAND.COM");
    for (const auto& nv : extra_env_) {
        size_t eq = nv.find('=');
        if (eq == std::string::npos || eq == 0) continue;
        put_env(env, upper(nv.substr(0, eq)), nv.substr(eq + 1));
    }
    return env;
}

void Machine::console_output(const char* data, size_t n) {
    std::string text;
    for (size_t i = 0; i < n; ++i) {
        uint8_t c = uint8_t(data[i]);
        screen_->teletype(c);
        // The host sees a line end as "\n": CR LF and a lone LF alike.
        if (pending_cr_) {
            // A held CR is settled by the byte after it, even in a later call: "A\r" then "\nB"
            // reaches the front-end as "A" and "\nB", while "A\rB" keeps its CR.
            pending_cr_ = false;
            if (c != '\n') text += '\r';
        }
        if (c == '\r') {
            pending_cr_ = true;
        } else if (c == 0) {
            // NUL shows nothing on a terminal either.
        } else {
            text += cp437_to_utf8(std::string(1, char(c)));
        }
    }
    if (frontend_ && !text.empty()) frontend_->on_stdout(text);
}

}  // namespace pc
