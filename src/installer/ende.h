// External programs and the closing screen.
#pragma once

#include <cstdint>

int call_extern_progs(int sprache, int16_t* flags, char** env);
int installation_ende(int sprache);
