// The help viewer.
#pragma once

struct Hilfezeile {
    char text[65];
    Hilfezeile* next;
};

// Shows the topic between the two marker lines (given with or without "\n") of
// delo.tx$ in the language; callers save and restore the screen.
void hilfe(int sprache, const char* anfang, const char* ende);

// Builds the help line list from delo.tx$: the start marker line and the lines
// up to the end marker (or the end of the file). Returns the number of entries.
int hilfe_text_an_verketten(const char* anfang, const char* ende, const char* sprache);
