// CONFIG.SYS editing: the script's [CONFIG] lines inserted at their places,
// each under a comment line, after removing earlier copies of the entry; the
// start-up-menu variant appends them under one "[COMMON]" block.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// flags[k] is 1 when component k is selected. Both return 0.
int chg_config(int16_t* flags);
int chg_config_menu(int16_t* flags);

// Parses the script line into cfg_bef1..3 and shows the entry in w2; returns
// the placement field's keyword part, or with `was` 1 the anchor.
std::string inidateilesen2(int was, const std::string& zeile);
std::string inidateilesen2_menu(const std::string& zeile);
std::vector<int> auswahl_trennen1(const std::string& praefix);
void alte_loeschen();                           // earlier copies out of "\config.$$$"
int suche_in_config(const std::string& anker);  // line number of the anchor, 0 if none
void zeile_einfuegen(int pos);                  // OBEN, ENDE or before line pos
void zeile_einfuegen_menu(bool erster);         // at the end, "[COMMON]" first for the first
