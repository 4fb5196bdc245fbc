// The help viewer.
#pragma once

struct Hilfezeile {
    char text[65];
    Hilfezeile* next;
};

// Shows the topic between the two marker lines (given with or without "\n") of
// delo.tx$ in the language; callers save and restore the screen.
void hilfe(int sprache, const char* anfang, const char* ende);
