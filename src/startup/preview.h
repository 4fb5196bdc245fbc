// The preview of the change step: the lines that would be inserted into
// CONFIG.SYS and AUTOEXEC.BAT, until a key is pressed.
#pragma once

#include <cstdint>

void show_new_config(int16_t* flags, char** env);
