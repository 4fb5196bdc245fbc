// Runs the vxpc of the build on a temporary C: holding test programs of
// build/dos, as a person does from the host's shell.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vxrun {

struct Outcome {
    int status;       // vxpc's exit status (-1 when it did not exit normally)
    std::string out;  // its standard output
    std::string err;  // its standard error
};

class Pc {
  public:
    Pc();
    ~Pc();
    Pc(const Pc&) = delete;
    Pc& operator=(const Pc&) = delete;

    const std::filesystem::path& dir() const { return dir_; }  // the host folder
    std::filesystem::path c() const { return dir_ / "c"; }     // drive C:

    // Copies programs of build/dos onto C: under their DOS names ("CHILD.COM").
    void stage(const std::vector<std::string>& dos_names) const;
    // vxpc with the options (each one word) and `-- command_line`, stdin from /dev/null.
    Outcome run(const std::vector<std::string>& options, const std::string& command_line) const;
    // The command line with its standard output redirected to C:\OUT.TXT;
    // returns what landed there (empty when nothing did), status and stderr in `o`.
    std::string run_to_file(const std::vector<std::string>& options, const std::string& command,
                            Outcome* o = nullptr) const;

  private:
    std::filesystem::path dir_;
};

std::string read_file(const std::filesystem::path& p);

}  // namespace vxrun
