/*
 * Registers each build of the enabler under one tag twice, as a program and as a device driver,
 * and adds its EXE when a list is given.
 */
#include "apps/programs.h"
#include "enabler/vpc.h"
#include "pc/dos/program.h"

namespace apps {

void register_enabler(ImageList* images) {
    struct Entry {
        const char* tag;
        const char* file;
        const vxpoint::Build* build;
    };
    static const Entry builds[] = {{"VXPOINT", "VXPOINT.EXE", &vxpoint::BUILD_VXPOINT},
                                   {"VXPOINT2", "VXPOINT2.EXE", &vxpoint::BUILD_VXPOINT2}};
    for (const Entry& e : builds) {
        const vxpoint::Build* b = e.build;
        // The lambdas copy the pointer b, since they may run after this loop's locals are gone.
        pc::register_program(e.tag, [b](pc::Program& p) { return vxpoint::program_main(p, *b); });
        pc::register_driver(
            e.tag, [b](pc::Program& p, uint16_t seg) { vxpoint::driver_main(p, seg, *b); });
        if (images != nullptr) images->push_back(Image{e.file, vxpoint::exe_bytes(e.tag)});
    }
}

}  // namespace apps
