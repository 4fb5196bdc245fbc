// AUTOEXEC.BAT editing: the twin of CONFIG.SYS editing, with "@" forms at the
// top of the file, MSCDEX lines pointed at the newest MSCDEX.EXE, and an entry
// for MSCDEX merged into a call that the file already has.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// flags[k] is 1 when component k is selected; env the program's environment
// ("NAME=value", ending with a null entry). Both return 0.
int chg_autoexec(int16_t* flags, char** env);
int chg_autoexec_menu(int16_t* flags, char** env);

// The entry text of a script line with "#" expanded: the MSCDEX directory in
// lines that name MSCDEX.EXE, the installation directory in all others.
std::string autoexec_text(const std::string& zeile, char** env, bool zeigen);

std::string inidateilesen1(int was, const std::string& zeile, char** env);
std::string inidateilesen1_menu(const std::string& zeile, char** env);
std::vector<int> auswahl_trennen(const std::string& praefix);
void alte_loeschen1();
int suche_in_autoexec(const std::string& anker);
void zeile_einfuegen1(int pos);
void zeile_einfuegen1_menu(int n);  // in front of line 2n - 1
