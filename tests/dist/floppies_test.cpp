// The floppy images of `make disks` read as DOS reads a disk: the boot
// sector's label and serial number, the label entry of the root directory,
// and every file through its cluster chain, against the files the build put on
// each disk; and the folder of both disks for DOSBox.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path BUILD = VX_BUILD_DIR;

std::vector<uint8_t> bytes_of(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Disk {
    std::string boot_label;  // the boot sector's label field, blanks kept
    uint32_t serial = 0;
    std::string root_label;  // the root directory's volume-label entry
    std::map<std::string, std::vector<uint8_t>> files;
};

// A 1.44 MB FAT12 image: the boot sector's BPB, then the FAT, the root
// directory and the data area; 11-character names as the directory holds them.
Disk read_disk(const fs::path& image) {
    const std::vector<uint8_t> d = bytes_of(image);
    Disk out;
    EXPECT_EQ(d.size(), 1474560u) << image;
    if (d.size() != 1474560u) return out;
    auto w = [&](size_t at) { return uint32_t(d[at] | d[at + 1] << 8); };
    const uint32_t sector = w(11), per_cluster = d[13], reserved = w(14), fats = d[16];
    const uint32_t root_entries = w(17), fat_sectors = w(22);
    EXPECT_EQ(d[38], 0x29) << "extended boot signature: the label and serial fields are there";
    out.serial = w(39) | w(41) << 16;
    out.boot_label.assign(d.begin() + 43, d.begin() + 54);
    const size_t fat = reserved * sector;
    const size_t root = fat + fats * fat_sectors * sector;
    const size_t data = root + root_entries * 32;
    auto next = [&](uint32_t c) {
        const uint32_t v = w(fat + c * 3 / 2);
        return c & 1 ? v >> 4 : v & 0xFFF;
    };
    for (uint32_t k = 0; k < root_entries; ++k) {
        const uint8_t* e = &d[root + 32 * k];
        if (e[0] == 0) break;
        if (e[0] == 0xE5 || (e[11] & 0x0F) == 0x0F) continue;  // deleted, long-name part
        std::string raw(e, e + 11);
        if (e[11] & 0x08) {
            out.root_label = raw;
            continue;
        }
        std::string base = raw.substr(0, 8), ext = raw.substr(8);
        base.erase(base.find_last_not_of(' ') + 1);
        ext.erase(ext.find_last_not_of(' ') + 1);
        const std::string name = ext.empty() ? base : base + "." + ext;
        const uint32_t size = e[28] | e[29] << 8 | e[30] << 16 | uint32_t(e[31]) << 24;
        std::vector<uint8_t> body;
        for (uint32_t c = e[26] | e[27] << 8; c >= 2 && c < 0xFF8 && body.size() < size;
             c = next(c)) {
            const size_t at = data + (c - 2) * per_cluster * sector;
            body.insert(body.end(), d.begin() + long(at),
                        d.begin() + long(at + per_cluster * sector));
        }
        EXPECT_GE(body.size(), size) << name << ": its cluster chain ends early";
        body.resize(size);
        out.files[name] = body;
    }
    return out;
}

std::string upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The files the build lays out for one disk, by upper-case name.
std::map<std::string, std::vector<uint8_t>> laid_out(const std::vector<fs::path>& sources) {
    std::map<std::string, std::vector<uint8_t>> out;
    for (const fs::path& s : sources) {
        if (fs::is_directory(s)) {
            for (const auto& e : fs::directory_iterator(s))
                if (e.is_regular_file()) out[upper(e.path().filename())] = bytes_of(e.path());
        } else {
            out[upper(s.filename())] = bytes_of(s);
        }
    }
    return out;
}

class FloppyImages : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* f : {"VXDISK1.IMG", "VXDISK2.IMG", "VXDISKS"})
            ASSERT_TRUE(fs::exists(BUILD / "disks" / f))
                << f << ": the images are built with the programs";
        disk1_ = read_disk(BUILD / "disks" / "VXDISK1.IMG");
        disk2_ = read_disk(BUILD / "disks" / "VXDISK2.IMG");
    }
    Disk disk1_, disk2_;
};

TEST_F(FloppyImages, EachKeepsItsLabelAndHasItsOwnSerialNumber) {
    EXPECT_EQ(disk1_.boot_label, "VX_DISK1   ");
    EXPECT_EQ(disk1_.root_label, "VX_DISK1   ");
    EXPECT_EQ(disk2_.boot_label, "VX_DISK2   ");
    EXPECT_EQ(disk2_.root_label, "VX_DISK2   ");
    EXPECT_NE(disk1_.serial, 0u);
    EXPECT_NE(disk2_.serial, 0u);
    EXPECT_NE(disk1_.serial, disk2_.serial) << "DOS tells the disks apart by their serial numbers";
}

TEST_F(FloppyImages, HoldTheFilesOfTheirDisks) {
    const fs::path demo = BUILD / "demo";
    EXPECT_EQ(disk1_.files, laid_out({demo / "disk1", BUILD / "dos32" / "VXINST.EXE",
                                      BUILD / "dos32" / "UNINST.EXE"}));
    EXPECT_EQ(disk2_.files, laid_out({demo / "disk2"}));
    EXPECT_TRUE(disk1_.files.count("DISK1.IDN"));
    EXPECT_TRUE(disk2_.files.count("DISK2.IDN"));
}

// The folder for DOSBox is both disks in one: every file of either image, and
// nothing else.
TEST_F(FloppyImages, FolderHoldsTheFilesOfBothDisks) {
    auto both = disk2_.files;
    for (const auto& [name, body] : disk1_.files) {
        if (both.count(name)) {
            EXPECT_EQ(both[name], body) << name << " differs between the disks";
        }
        both[name] = body;
    }
    EXPECT_EQ(laid_out({BUILD / "disks" / "VXDISKS"}), both);
}

}  // namespace
