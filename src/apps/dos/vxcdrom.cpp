// VXCDROM.SYS, the demo PC's CD-ROM driver for the card's drive: at INIT it
// resets the drive at the IDE ports where the enabler maps the card, asks for
// its identity, and stays resident when an ATAPI drive answered, under the
// name of its /D: switch (MSCD001 without one) in its device header.
#include "dosrt/driver.h"

namespace {

using namespace dosrt;

// IDE task file of the secondary channel.
constexpr uint16_t IDE_BASE = 0x170;
constexpr uint16_t IDE_CONTROL = 0x376;
constexpr uint16_t REG_DATA = 0, REG_CYL_LOW = 4, REG_CYL_HIGH = 5, REG_DRIVE = 6, REG_STATUS = 7;
constexpr uint8_t STATUS_BSY = 0x80, STATUS_DRQ = 0x08, STATUS_ERR = 0x01;
constexpr uint8_t CONTROL_SRST = 0x04;
constexpr uint8_t SIGNATURE_LOW = 0x14, SIGNATURE_HIGH = 0xEB;
constexpr uint8_t IDENTIFY_PACKET_DEVICE = 0xA1;
constexpr int POLLS = 1000;

bool installed = false;
char model[41];
uint8_t id[512];

bool wait_not_busy() {
    for (int i = 0; i < POLLS; ++i)
        if ((inb(IDE_BASE + REG_STATUS) & STATUS_BSY) == 0) return true;
    return false;
}

// The drive's model text, "ATAPI drive" when it gives none; false when no
// packet device answers.
bool find_drive() {
    outb(IDE_BASE + REG_DRIVE, 0xA0);
    outb(IDE_CONTROL, CONTROL_SRST);
    delay_ms(1);
    outb(IDE_CONTROL, 0);
    if (!wait_not_busy()) return false;
    if (inb(IDE_BASE + REG_CYL_LOW) != SIGNATURE_LOW ||
        inb(IDE_BASE + REG_CYL_HIGH) != SIGNATURE_HIGH)
        return false;
    outb(IDE_BASE + REG_STATUS, IDENTIFY_PACKET_DEVICE);
    if (!wait_not_busy()) return false;
    const uint8_t status = inb(IDE_BASE + REG_STATUS);
    if ((status & STATUS_ERR) || !(status & STATUS_DRQ)) return false;
    for (uint8_t& b : id) b = inb(IDE_BASE + REG_DATA);
    int n = 0;
    for (int w = 27; w <= 46; ++w) {  // two characters a word, high byte first
        model[n++] = char(id[w * 2 + 1]);
        model[n++] = char(id[w * 2]);
    }
    while (n > 0 && (model[n - 1] == ' ' || model[n - 1] == 0)) --n;
    model[n] = 0;
    if (n == 0) {
        static const char ANY[] = "ATAPI drive";
        for (unsigned i = 0; i < sizeof ANY; ++i) model[i] = ANY[i];
    }
    return true;
}

char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }

// The /D:name switch of the DEVICE= line, or the default name.
void drive_name(const char* line, char* name, int size) {
    for (int i = 0; line[i]; ++i) {
        if (line[i] == '/' && upper(line[i + 1]) == 'D' && line[i + 2] == ':') {
            int n = 0;
            for (int k = i + 3;
                 line[k] && line[k] != ' ' && line[k] != '\t' && line[k] != '/' && n < size - 1;
                 ++k)
                name[n++] = upper(line[k]);
            name[n] = 0;
            return;
        }
    }
    static const char DEFAULT[] = "MSCD001";
    for (unsigned i = 0; i < sizeof DEFAULT; ++i) name[i] = DEFAULT[i];
}

}  // namespace

uint16_t driver_request(const Request& rq) {
    if (rq.command() != 0 || installed) return STATUS_UNKNOWN_COMMAND;
    const uint16_t seg = data_segment();
    printf("VANTREX ATAPI CD-ROM driver (demo)\n");
    if (!find_drive()) {
        printf("VXCDROM: no ATAPI drive answers at %04Xh - driver not installed\n", IDE_BASE);
        rq.set_break(seg, 0);
        return STATUS_ERROR | 0x0C;
    }
    char line[130], name[16];
    init_text(rq, line, sizeof line);
    drive_name(line, name, sizeof name);
    printf("VXCDROM: ATAPI drive found at %04Xh: %s\n", IDE_BASE, model);
    printf("VXCDROM: device name %s\n", name);
    // The device is known by that name, as CD-ROM drivers are: the file's own
    // name would make DOS take C:\VX\VXCDROM.SYS for the device.
    for (int i = 0, end = 0; i < 8; ++i) {
        end = end || name[i] == 0;
        pokeb(seg, uint16_t(0x0A + i), end ? ' ' : uint8_t(name[i]));
    }
    installed = true;
    rq.set_break(seg, image_end());  // resident: the whole driver
    return 0;
}
