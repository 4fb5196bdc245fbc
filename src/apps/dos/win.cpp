// The demo PC's WIN.COM stand-in.
#include "dosrt/dos.h"

extern "C" int main(int, char**) {
    dosrt::printf("WIN.COM stand-in: this demo PC has no Windows to start.\n");
    return 0;
}
