// The search for the CD board on the printer ports: delay calibration against
// the timer tick, the list of candidate ports, the identification probe, and
// the configuration download with the handshake of the logic boards.
#pragma once

#include <cstdint>

#include "pc/api.h"

// Results of get_board_info.
extern uint16_t board_port;  // port base at which an adapter answered; 0 if none
extern uint8_t board_info;   // 0 none, 1 identification, 2 first image, 3 second image

// Calibrates once per run, then probes every candidate port: first for the
// identification answer, then with the two configuration images.
void get_board_info();

// The search's data as a new installer run finds it (the calibration has not
// run, the port table holds the three standard ports).
void reset_board_search();

// ---------------------------------------------------------------------------
// The search's own data and routines.

constexpr int PORT_TBL_SLOTS = 8;
constexpr uint16_t BIOS_PORT_TBL_SEG = 0x0040;
constexpr uint16_t BIOS_PORT_TBL_OFF = 0x0008;
constexpr int BIOS_PORT_WORDS = 3;

extern uint8_t INITDONE;
extern uint32_t LPS_PER_SEC, LPS_PER_MS, LPS_PER_7640NS, LPS_PER_3820NS, LPS_PER_WAIT640US;
extern uint16_t PORT_BASE_PLUS_0, PORT_BASE_PLUS_1, PORT_BASE_PLUS_2, PORT_BASE_PLUS_3,
    PORT_BASE_PLUS_4, PORT_BASE_PLUS_5, PORT_BASE_PLUS_6, PORT_BASE_PLUS_7;
// Repeat counts: every port access is issued once plus a two-bit field more.
// OUTFLAGS bits 1-0 data writes, 5-4 control writes; INFLAGS bits 5-4 control
// reads, 3-2 status reads.
extern uint8_t INFLAGS, OUTFLAGS;
extern uint32_t WAIT_TIME;
extern uint16_t PORT_TBL[PORT_TBL_SLOTS];
extern uint16_t IDLETIMER, TIMELIMIT;
extern hw::Vector OLDIRQ;

using PortProbe = bool (*)(uint16_t port);
extern PortProbe TESTROUTINE;

void BUILD_PORT_TABLE();
bool FIND_XILINX_PORT(uint16_t& port);  // the port TESTROUTINE accepted
void SET_PORT_ADDR(uint16_t port);
bool CHECK_ASIC_STRING(uint16_t port);
bool DOWNLOAD_AND_TEST_PORT(uint16_t port);
void DOWNLOAD(uint16_t port);
void DOWNLOADB(uint16_t port);
bool IS_IT_AN_XPORT(uint16_t port);
void WRITE_COMM_NO_XOR(uint8_t command);
void MEASURE_CPU_SPEED();
void INSERTWEDGE();
void INTWEDGE();
void REMOVEWEDGE();
uint32_t DETECT();
void WAIT640US();
void DO_WAIT(uint32_t count);
