// The installer's message catalogue: the input is language.tx$; each of the six
// languages is loaded in turn (a missing block ends that run through the file
// error exit, as at a user's), and texts are looked up by the IDs a step uses
// and by the first word of each line of the file.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pc/dos/program.h"
#include "pc/machine/machine.h"
#include "sandbox.h"
#include "tui/sprach.h"

namespace {

constexpr size_t kLookedUp = 129;  // characters of a looked-up text

std::vector<std::string> ids;

int lookups(pc::Program& p) {
    const int sprache = p.argc() > 1 ? std::atoi(p.argv()[1]) : 1;
    text_an_verketten(sprache);
    for (const auto& id : ids) {
        const char* text = printvor(id.c_str());
        if (text == nullptr) fuzz::fault("printvor(\"" + id + "\") gave a null pointer");
        const size_t n = std::strlen(text);
        if (n > kLookedUp) fuzz::fault("the text of '" + id + "' is longer than its buffer");
        if (std::strpbrk(text, "\"\n") != nullptr)
            fuzz::fault("the text of '" + id + "' keeps a quote or line end");
    }
    for (const Zeile* z = anfang; z != nullptr; z = z->next)
        if (std::memchr(z->text, '\0', sizeof z->text) == nullptr)
            fuzz::fault("a catalogue line is not ended");
    speicherfrei();
    if (anfang != nullptr) fuzz::fault("the catalogue is not empty after speicherfrei");
    return 40;
}

void collect_ids(const std::string& text) {
    ids = {"feh01", "feh04", "mai01", "mai02", "des01", "man01", "ins01", "get01",
           "cco02", "fea00", "zzz99", "",      " ",     "\"",    "mai0"};
    size_t at = 0;
    while (at < text.size() && ids.size() < 40) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        ids.push_back(line.substr(0, line.find(' ')));
        at = end + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::register_programs();
    pc::register_program("FZSPRACH", lookups);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = fuzz::text_of(data, size);
    collect_ids(text);
    fuzz::Sandbox& box = fuzz::Sandbox::get();
    box.reset();
    box.put('A', "language.tx$", text);
    box.put('A', "FZSPRACH.EXE", pc::make_exe("FZSPRACH", {0xCD, 0x20}));
    {
        pc::Machine m(box.ini());
        for (int sprache = 1; sprache <= 6; ++sprache) {
            const auto r =
                fuzz::run(m, "FZSPRACH.EXE " + std::to_string(sprache), "Enter,Enter", "A:\\");
            // 40: loaded and looked up; 0: the file error exit after its key.
            if (r.status != 40 && r.status != 0 && !r.keys_exhausted)
                fuzz::fault("the catalogue run ended with status " + std::to_string(r.status));
        }
    }
    box.check_confined();
    return 0;
}
