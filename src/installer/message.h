// File copying from the distribution disks, the progress mask, the disk change.
#pragma once

#include <cstdint>

// flags[k] is 1 when component k (1..22) is selected.
int file_copy(int16_t* flags, int sprache, char modus);
int anzahl_file(int16_t* flags);
void maske_copy();
void diskettenwechsel(int n);  // returns when DISKn.IDN is present; Esc ends (status 1)
