// Stand-ins of the demo PC for programs outside the kit: the CD-ROM driver of
// the card's drive, MSCDEX.EXE and WIN.COM. The driver really looks for the
// drive at the card's IDE ports, so a boot shows whether the enabler did its work.
#include "apps/demo_programs.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "pc/api.h"
#include "pc/dos/devhdr.h"
#include "pc/dos/program.h"

namespace apps {

namespace {

namespace rq = pc::request;

// IDE task file of the secondary channel, where the enabler maps the card.
constexpr uint16_t IDE_BASE = 0x170;
constexpr uint16_t IDE_CONTROL = 0x376;
constexpr uint16_t REG_DATA = 0, REG_CYL_LOW = 4, REG_CYL_HIGH = 5, REG_DRIVE = 6, REG_STATUS = 7;
constexpr uint8_t STATUS_BSY = 0x80, STATUS_DRQ = 0x08, STATUS_ERR = 0x01;
constexpr uint8_t CONTROL_SRST = 0x04;
constexpr uint8_t SIGNATURE_LOW = 0x14, SIGNATURE_HIGH = 0xEB;
constexpr uint8_t IDENTIFY_PACKET_DEVICE = 0xA1;
constexpr int POLLS = 1000;

// Paragraphs the driver keeps when a drive was found.
constexpr uint16_t RESIDENT_PARAGRAPHS = 0x80;

bool wait_not_busy() {
    for (int i = 0; i < POLLS; ++i) {
        if ((hw::in(IDE_BASE + REG_STATUS) & STATUS_BSY) == 0) return true;
    }
    return false;
}

// Resets the drive and asks for its identity; the model text or "" when no
// packet device answers.
std::string find_drive() {
    hw::out(IDE_BASE + REG_DRIVE, 0xA0);
    hw::out(IDE_CONTROL, CONTROL_SRST);
    con::delay(1);
    hw::out(IDE_CONTROL, 0);
    if (!wait_not_busy()) return "";
    if (hw::in(IDE_BASE + REG_CYL_LOW) != SIGNATURE_LOW ||
        hw::in(IDE_BASE + REG_CYL_HIGH) != SIGNATURE_HIGH)
        return "";
    hw::out(IDE_BASE + REG_STATUS, IDENTIFY_PACKET_DEVICE);
    if (!wait_not_busy()) return "";
    const uint8_t status = hw::in(IDE_BASE + REG_STATUS);
    if ((status & STATUS_ERR) || !(status & STATUS_DRQ)) return "";
    uint8_t id[512];
    for (uint8_t& b : id) b = hw::in(IDE_BASE + REG_DATA);
    std::string model;
    for (int w = 27; w <= 46; ++w) {  // two characters a word, high byte first
        model += char(id[w * 2 + 1]);
        model += char(id[w * 2]);
    }
    while (!model.empty() && (model.back() == ' ' || model.back() == '\0')) model.pop_back();
    return model.empty() ? std::string("ATAPI drive") : model;
}

// The text of the DEVICE= line the driver was loaded with.
std::string device_line(uint16_t rq_seg, uint16_t rq_off) {
    const uint16_t off = hw::peekw(rq_seg, uint16_t(rq_off + rq::arguments));
    const uint16_t seg = hw::peekw(rq_seg, uint16_t(rq_off + rq::arguments + 2));
    std::string text;
    for (uint16_t i = 0; i < 128; ++i) {
        const char c = char(hw::peek(seg, uint16_t(off + i)));
        if (c == '\r' || c == '\n' || c == '\0') break;
        text += c;
    }
    return text;
}

// The /D:name switch of the line, or the default name.
std::string drive_name(const std::string& line) {
    std::string upper;
    for (char c : line) upper += char(c >= 'a' && c <= 'z' ? c - 32 : c);
    const size_t at = upper.find("/D:");
    if (at == std::string::npos) return "MSCD001";
    const size_t end = upper.find_first_of(" \t/", at + 3);
    return upper.substr(at + 3, end == std::string::npos ? std::string::npos : end - at - 3);
}

void cdrom_interrupt(pc::Program&, uint16_t image_seg) {
    const uint16_t rq_off = hw::peekw(image_seg, pc::devhdr::saved_request);
    const uint16_t rq_seg = hw::peekw(image_seg, pc::devhdr::saved_request_seg);
    uint16_t status = rq::status_done;
    uint16_t break_paragraphs = 0;
    if (hw::peek(rq_seg, uint16_t(rq_off + rq::command)) != 0) {
        status |= rq::status_error | rq::err_unknown_command;
    } else {
        dos::printf("VANTREX ATAPI CD-ROM driver (demo)\n");
        const std::string model = find_drive();
        if (model.empty()) {
            dos::printf("VXCDROM: no ATAPI drive answers at %04Xh - driver not installed\n",
                        IDE_BASE);
            status |= rq::status_error | rq::err_general;
        } else {
            dos::printf("VXCDROM: ATAPI drive found at %04Xh: %s\n", IDE_BASE, model.c_str());
            const std::string name = drive_name(device_line(rq_seg, rq_off));
            dos::printf("VXCDROM: device name %s\n", name.c_str());
            for (uint16_t i = 0; i < pc::devhdr::name_length; ++i)
                hw::poke(image_seg, uint16_t(pc::devhdr::name + i),
                         uint8_t(i < name.size() ? name[i] : ' '));
            break_paragraphs = RESIDENT_PARAGRAPHS;
        }
    }
    hw::pokew(rq_seg, uint16_t(rq_off + rq::status), status);
    hw::pokew(rq_seg, uint16_t(rq_off + rq::break_address), 0);
    hw::pokew(rq_seg, uint16_t(rq_off + rq::break_address + 2),
              uint16_t(image_seg + break_paragraphs));
}

int mscdex_main(pc::Program& p) {
    dos::printf("MSCDEX stand-in of the demo PC\n");
    std::string switches;
    for (int i = 1; i < p.argc(); ++i) {
        if (!switches.empty()) switches += ' ';
        switches += p.argv()[i];
    }
    dos::printf("Drive switches: %s\n", switches.empty() ? "(none)" : switches.c_str());
    return 0;
}

int win_main(pc::Program&) {
    dos::printf("WIN.COM stand-in: this demo PC has no Windows to start.\n");
    return 0;
}

}  // namespace

void register_demo_programs(ImageList* images) {
    pc::register_driver("VXCDROM", cdrom_interrupt);
    pc::register_program("MSCDEX", mscdex_main);
    pc::register_program("WIN", win_main);
    if (images) {
        images->push_back({"VXCDROM.SYS", pc::make_sys("VXCDROM", "MSCD001 ")});
        images->push_back({"MSCDEX.EXE", pc::make_exe("MSCDEX", {})});
        images->push_back({"WIN.COM", pc::tag_bytes("WIN")});
    }
}

}  // namespace apps
