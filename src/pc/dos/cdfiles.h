// What DOS asks of a drive letter that the CD-ROM extensions serve: the
// lookups, listings and opens of its files. The drive itself reads its
// sectors through the loaded CD-ROM driver (cdex.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pc/dos/drives.h"
#include "pc/dos/find.h"

namespace pc {

class CdFiles {
  public:
    virtual ~CdFiles() = default;
    // The entry at `parts` from the root: exists and directory set, `cd` true;
    // with !must_exist a missing last name is an answer too (for refusals).
    virtual std::optional<Resolved> resolve(int d, std::vector<std::string> parts, bool must_exist,
                                            DosError* err) = 0;
    // The entries of directory `dir` that match `pat11` and `attrib`
    // (FA_LABEL alone: the volume label).
    virtual std::optional<std::vector<DirEntry>> list(int d, const std::vector<std::string>& dir,
                                                      const std::string& pat11, int attrib,
                                                      DosError* err) = 0;
    // A host descriptor that reads the file's bytes, as the driver gave them.
    virtual int open(int d, const std::vector<std::string>& parts, uint64_t* size,
                     DosError* err) = 0;
    virtual uint64_t total_bytes(int d) = 0;
};

}  // namespace pc
