// The product's own messages, read from the message file on distribution
// disk 1, so that a screen can be compared with what it should say.
#pragma once

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace life {

class Texts {
  public:
    // Reads language.tx$ of the disk folder; a missing file leaves every text empty.
    explicit Texts(const std::filesystem::path& disk1);
    // The text of message `id` in language 1-6 as UTF-8, "" when the block has no such line.
    std::string text(int sprache, const std::string& id) const;

  private:
    std::map<int, std::map<std::string, std::string>> blocks_;
};

// The messages of `ids` that have no text in language `sprache`, or whose text
// does not stand whole on one row of `screen`, one per line; "" when all are there.
std::string missing_texts(const Texts& t, int sprache, const std::vector<std::string>& ids,
                          const std::vector<std::string>& screen);

// The six languages in their menu order, with the key that chooses each.
struct Language {
    int number;
    const char* code;
    char key;
};
const std::vector<Language>& languages();
void PrintTo(const Language& l, std::ostream* os);

}  // namespace life
