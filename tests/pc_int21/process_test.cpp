// Handle tables across processes: the JFT in the PSP, inheritance at EXEC and
// the close at process end.
#include "int21_fixture.h"
#include "pc/dos/dos.h"

namespace int21test {
namespace {

constexpr uint16_t kChild = 0x1800;

TEST_F(Int21Test, JftLivesInThePsp) {
    boot();
    uint32_t psp = pc::cpu::linear(kPsp, 0);
    EXPECT_EQ(mem.read16(psp + 0x32), 20);
    EXPECT_EQ(mem.read16(psp + 0x34), 0x18);
    EXPECT_EQ(mem.read16(psp + 0x36), kPsp);
    EXPECT_EQ(bytes(kPsp, 0x18, 6), std::string("\0\0\0\1\2\xFF", 6));
    // A program that moves its table elsewhere keeps its handles there.
    std::string jft = bytes(kPsp, 0x18, 20);
    mem.write(pc::cpu::linear(kBuf, 0x40), jft.data(), jft.size());
    mem.write16(psp + 0x34, 0x40);
    mem.write16(psp + 0x36, kBuf);
    EXPECT_EQ(write(1, "moved"), 5);
    EXPECT_EQ(keys.out, "moved");
}

TEST_F(Int21Test, ChildInheritsAndClosesItsCopies) {
    put(c / "IN.TXT", "abcdef");
    boot();
    int h = open("IN.TXT", 0);
    int out = create("OUT.TXT");
    // Opened with the no-inherit bit: the child does not get it.
    int priv = result(call(with_path(0x3D80, "IN.TXT")));
    ASSERT_GE(priv, 0);
    EXPECT_EQ(read(h, 2), "ab");
    svc->inherit_handles(kPsp, kChild);
    proc.psp = kChild;
    EXPECT_EQ(read(h, 2), "cd");  // the same file position
    EXPECT_EQ(read(priv, 1), "error 6");
    EXPECT_EQ(write(out, "child"), 5);
    EXPECT_EQ(write(1, "shown"), 5);
    dos::FILE* f = svc->stream_of(kPsp, h);
    svc->close_handles(kChild);
    EXPECT_EQ(bytes(kChild, 0x18, 20), std::string(20, '\xFF'));
    EXPECT_TRUE(m->dos().is_open(f));
    EXPECT_EQ(get(c / "OUT.TXT"), "");  // the parent's handle keeps it open
    proc.psp = kPsp;
    EXPECT_EQ(read(h, 10), "ef");
    close(h);
    EXPECT_FALSE(m->dos().is_open(f));
    svc->close_handles(kPsp);
    EXPECT_EQ(get(c / "OUT.TXT"), "child");
    EXPECT_EQ(keys.out, "shown");
}

TEST_F(Int21Test, ChildRedirectionStaysTheChilds) {
    boot();
    svc->inherit_handles(kPsp, kChild);
    proc.psp = kChild;
    int h = create("LOG.TXT");
    auto r = ax(0x4600);
    r.set_bx(uint16_t(h));
    r.set_cx(1);
    call(r);
    put_string(kData, 0, "to log$");
    call(ax(0x0900));
    svc->close_handles(kChild);
    EXPECT_EQ(get(c / "LOG.TXT"), "to log");
    proc.psp = kPsp;
    call(ax(0x0900));
    EXPECT_EQ(keys.out, "to log");
}

TEST_F(Int21Test, ExtendedErrorReportsTheLastFailure) {
    boot();
    EXPECT_EQ(open("NONE.TXT", 0), -2);
    auto r = call(ax(0x5900));
    EXPECT_EQ(r.ax(), 2);
    EXPECT_EQ(r.bh(), 8);  // not found
    EXPECT_EQ(r.ch(), 2);  // block device
    EXPECT_EQ(close(77), -6);
    EXPECT_EQ(call(ax(0x5900)).ax(), 6);
    svc->set_last_error(0x0008);
    EXPECT_EQ(call(ax(0x5900)).ax(), 8);
}

}  // namespace
}  // namespace int21test
