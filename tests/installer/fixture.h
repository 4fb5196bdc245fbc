// A small virtual PC for the installer's tests: drives A:, C: and D: in a fresh
// temporary folder, a fixture catalogue in all six languages, a script, and the
// images of the installer and of the test program STEP (which runs one step of
// the installer on its own).
#pragma once

#include <filesystem>
#include <string>

#include "pc/front/headless.h"

namespace vxtest {

// The fixture catalogue answers every ID with "[ID lng]", e.g. "[get02 eng]".
std::string text_of(const std::string& id, int sprache = 1);

// A script with every section empty except those given ("[DISKFREE]\n5000\n" ...),
// which are put first.
std::string script(const std::string& sections = "");

class Pc {
  public:
    Pc();
    ~Pc();
    Pc(const Pc&) = delete;
    Pc& operator=(const Pc&) = delete;

    std::filesystem::path folder(char drive) const;
    // DOS text file: "\n" is written as CR LF. `name` is relative to the drive's root.
    void write(char drive, const std::string& name, const std::string& text);
    void copy(char drive, const std::string& from, const std::string& to);
    void remove(char drive, const std::string& name);
    void make_dir(char drive, const std::string& name);
    // A file's bytes as they are on disk; names matched without regard to case.
    std::string read(char drive, const std::string& name) const;
    bool exists(char drive, const std::string& name) const;
    // Every file and folder below the drive's root, relative, upper case, sorted.
    std::string listing(char drive) const;

    void set_free(char drive, long bytes);  // the drive's free space
    void without_drive(char drive);         // the machine has no such drive
    void set_adapter(const std::string& adapter);
    void set_windows(const std::string& running);  // what the Windows checks answer

    pc::RunResult run(const std::string& command, const std::string& keys,
                      const std::string& cd = "A:\\") const;

  private:
    std::filesystem::path root_;
    std::string free_, video_, windows_;
    std::string drives_ = "ACD";
};

bool screen_has(const pc::RunResult& r, const std::string& text);
// The text that stands on row y from column x on (UTF-8, as the screen dump shows it).
std::string screen_at(const pc::RunResult& r, int x, int y, size_t length);

}  // namespace vxtest
