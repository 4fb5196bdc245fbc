// The CD board's data as the kit knows it: the identification answer it
// expects, the command prefix byte, and the two configuration images for the
// board's logic device. Shared by the adapter search and the board drivers.
#pragma once

#include <cstdint>

// Expected identification answer: 126 entries, then FFh. An entry below 20h is
// the exact value of status bits 7-3; an entry of 20h or more tests only ACK
// (entry bit 3 = status bit 6). Entries alternate with the AUTOFEED line.
constexpr int NIBBLE_ENTRIES = 126;
constexpr uint8_t NIBBLE_END = 0xFF;
constexpr uint8_t NIBBLE_ACK_ONLY = 0x20;
extern const uint8_t NIBBLE_TABLE[NIBBLE_ENTRIES + 1];

// The byte the adapter expects before every command.
constexpr uint8_t COMMAND_PREFIX = 0xE7;
constexpr uint8_t COMM_HANDSHAKE = 0x10;  // a configured logic board answers on ERROR
constexpr uint8_t COMM_IDENTIFY = 0x20;   // sent before every probe of a port

// Configuration images, sent least significant bit of each byte first.
constexpr uint16_t XDATA_BYTES = 1853;
extern const uint8_t XDATA_BLK[XDATA_BYTES];  // first image, clocked on AUTOFEED
extern const uint16_t XDATA_SIZE;
extern const uint8_t XDATA_BLKB[XDATA_BYTES];  // second image, clocked on STROBE
extern const uint16_t XDATA_SIZEB;
