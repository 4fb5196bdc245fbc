// The key list of a headless run: read as a whole, or refused with a message
// that names the token. A list that reads must give keys a program can use.
#include <cstdint>
#include <stdexcept>
#include <string>

#include "pc/front/headless.h"
#include "sandbox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string list = fuzz::text_of(data, size);
    std::vector<pc::KeyToken> tokens;
    try {
        tokens = pc::parse_key_list(list);
    } catch (const std::invalid_argument& e) {
        const std::string what = e.what();
        if (what.rfind("key list, token ", 0) != 0)
            fuzz::fault("a bad key list got the message '" + what + "'");
        return 0;
    }
    for (const auto& t : tokens) {
        if (t.kind == pc::KeyToken::disk_change && (t.disk < 0 || t.disk > 999))
            fuzz::fault("disk:" + std::to_string(t.disk) + " was taken");
        if (t.kind == pc::KeyToken::key && t.code == 0) fuzz::fault("a key without a code");
    }
    if (!list.empty() && tokens.empty()) fuzz::fault("a list that is not empty gave no keys");
    return 0;
}
