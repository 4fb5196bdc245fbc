// Driver pre-load and the CD board step.
#pragma once

class c_nachladen {
  public:
    c_nachladen();
    ~c_nachladen();  // deletes the work file
    void load();
};

int cdbord();
// Puts the driver of the board that answers in place as tetra-cd.sys; when no
// known board answers it asks in mode '2', while mode '1' keeps the standard
// driver without a question (and, without questions, runs only when the copy
// step put the board driver tetra-cd.sys in place).
void cdboardtest(char modus = '2');
