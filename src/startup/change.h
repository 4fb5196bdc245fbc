// The start-up-file change step with its preview and change record.
#pragma once

#include <cstdint>

int chg_startup(int16_t* flags);
int chg_cfg(int16_t* flags, int sprache, char** env, char modus);

int get_bootdrive();       // the boot drive becomes "C:"
int menu_in_con_suchen();  // 0: CONFIG.SYS has a start-up menu, 1: it has none
void config_erzuger();     // a missing CONFIG.SYS: eleven blanks, no line end
void autoexec_erzuger();   // the same for AUTOEXEC.BAT
