#include "pc/dos/program.h"

#include <algorithm>

#include "pc/dos/context.h"

namespace pc {

namespace {
// The machine whose programs run on this thread; a Program makes its machine
// current for its lifetime, so nested runs (and nested machines in tests) work.
thread_local Machine* active_machine = nullptr;

std::vector<char> c_string(const std::string& s) {
    std::vector<char> v(s.size() + 1, '\0');  // one block, the NUL included
    std::copy(s.begin(), s.end(), v.begin());
    return v;
}
}  // namespace

Machine* current_machine() { return active_machine; }

Program::Program(Machine& m, std::string path, std::vector<std::string> args,
                 std::vector<std::string> env, dos::FILE* std_out)
    : machine_(m),
      path_(std::move(path)),
      args_(std::move(args)),
      std_out_(std_out),
      previous_machine_(active_machine) {
    if (args_.empty()) args_.push_back(path_);
    for (auto& a : args_) argv_.push_back(a.data());
    argv_.push_back(nullptr);
    for (const auto& e : env) env_store_.push_back(c_string(e));
    rebuild_envp();
    active_machine = &m;
}

Program::~Program() { active_machine = previous_machine_; }

std::vector<std::string> Program::env_copy() const {
    // The strings may have been changed in place, so each ends at its first NUL.
    std::vector<std::string> out;
    for (const auto& e : env_store_) out.emplace_back(e.data());
    return out;
}

dos::FILE* Program::set_std_out(dos::FILE* f) {
    dos::FILE* old = std_out_;
    std_out_ = f;
    return old;
}

void Program::set_env(const std::string& name, const std::string& value) {
    const std::string prefix = name + "=";
    for (auto it = env_store_.begin(); it != env_store_.end(); ++it) {
        if (std::string(it->data()).compare(0, prefix.size(), prefix) != 0) continue;
        if (value.empty()) {
            env_store_.erase(it);
        } else {
            *it = c_string(prefix + value);
        }
        rebuild_envp();
        return;
    }
    if (!value.empty()) env_store_.push_back(c_string(prefix + value));
    rebuild_envp();
}

void Program::rebuild_envp() {
    // Moving the inner vectors keeps their buffers, so earlier pointers stay valid
    // for every string that was not replaced.
    envp_.clear();
    for (auto& e : env_store_) envp_.push_back(e.data());
    envp_.push_back(nullptr);
}

}  // namespace pc
