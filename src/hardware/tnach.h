// Driver pre-load and the CD board step.
#pragma once

class c_nachladen {
  public:
    c_nachladen();
    ~c_nachladen();  // deletes the work file
    void load();
};

int cdbord();
void cdboardtest();
