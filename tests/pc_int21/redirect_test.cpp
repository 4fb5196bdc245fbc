// Standard output redirected by the command interpreter: its stream is a text
// stream for the host programs, but DOS handles carry bytes as they stand.
#include "int21_fixture.h"
#include "pc/dos/dos.h"

namespace int21test {
namespace {

TEST_F(Int21Test, RedirectedOutputKeepsTheProgramsBytes) {
    boot();
    dos::FILE* out = m->dos().open("C:\\OUT.TXT", "w", nullptr);
    ASSERT_NE(out, nullptr);
    svc->init_handles(kPsp, out);
    EXPECT_EQ(write(1, "one\r\ntwo\n"), 9);
    auto r = ax(0x0200);
    r.set_dl('\n');
    call(r);
    put_string(kData, 0, "three\r\n$");
    r = ax(0x0900);
    call(r);
    m->dos().close(out);
    EXPECT_EQ(get(c / "OUT.TXT"), "one\r\ntwo\n\nthree\r\n");
}

}  // namespace
}  // namespace int21test
