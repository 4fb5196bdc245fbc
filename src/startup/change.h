// The start-up-file change step with its preview and change record.
#pragma once

#include <cstdint>

int chg_startup(int16_t* flags);
int chg_cfg(int16_t* flags, int sprache, char** env, char modus);
