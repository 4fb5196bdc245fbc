// What the test programs of build/dos print (in DOSBox, and so on vxpc), as
// "\n"-ended lines; the files they write hold CR LF (vxsupport::dos_text).
#pragma once

namespace expected {

// The string constants are whole transcripts: the DOSBox tests compare them for equality and do
// not search them for fragments, so a changed blank, count or line order in a test program needs
// the same change here. They keep a bare \n for each line end, and the comparing test widens it
// through vxsupport::dos_text first. kPortsCommon is the text left after lines with the "pcic "
// prefix are dropped, and kFiles has its exit code beside it in kFilesStatus.
constexpr const char* kExecpar =
    "shrink to 64 KB: ok\n"
    "child C:\\CHILD.COM: tail 12 [ alpha  beta] CR\n"
    "exec CHILD.COM: return code 42 type 0\n"
    "child C:\\CHILD.COM: tail 0 [] CR\n"
    "exec CHILD.COM: return code 40 type 0\n"
    "child C:\\CHILD.COM: tail 6 [ /20 x] CR\n"
    "child: int 20h\n"
    "exec CHILD.COM: return code 0 type 0\n"
    "child C:\\CHILDEXE.EXE: tail 14 [ one two three] CR\n"
    "exec CHILDEXE.EXE: return code 43 type 0\n"
    "child C:\\CHILD.COM: tail 9 [ with env] CR\n"
    "child env: VXONE=1\n"
    "child env: VXTWO=two words\n"
    "exec CHILD.COM: return code 42 type 0\n"
    "exec NOCHILD.COM: carry 1 code 2\n"
    "exec NODIR\\CHILD.COM: carry 1 code 2\n";

// Missed ticks do not queue: the interrupt controller holds one pending request per line, so
// however long interrupts stay off, one tick arrives after STI. The first wait is given as "10 or
// more" because an exact count would depend on the host's speed.
constexpr const char* kTimer =
    "35h 1Ch matches the table: yes\n"
    "25h 1Ch shows in the table: yes\n"
    "35h 08h sees the direct write: yes\n"
    "waited 10 or more ticks\n"
    "08h hook counted every tick: yes\n"
    "1Ch hook counted every tick: yes\n"
    "while masked: 08h ran 0 times, 46Ch advanced 0\n"
    "after STI: 1 tick(s) delivered of those missed\n"
    "vectors restored: yes\n";

// Blanks inside the brackets are screen columns. In row 7 three blanks precede XXXX, so the text
// fills columns 3 to 6, the read at 7,5 finds an X, and the cursor is still at column 3 because
// service 09h does not move it. Row 7 is listed with 07 although that X reads 71, so a row's
// attribute need not be that of its text.
constexpr const char* kVideo =
    "mode 03 columns 80 page 0\n"
    "bda: mode 03 columns 80 rows 25 crt 3D4\n"
    "cursor after teletype at the bottom: row 24 col 0 shape 0607\n"
    "cursor after teletype: row 6 col 4 shape 0607\n"
    "cursor after 09h: row 7 col 3 shape 0607\n"
    "read at 2,1: I attr 1E\n"
    "read at 7,5: X attr 71\n"
    "row  0 attr 1F [MOVES UP]\n"
    "row  1 attr 07 []\n"
    "row  2 attr 1E [DIRECT]\n"
    "row  5 attr 07 [          TTY]\n"
    "row  6 attr 07 [next]\n"
    "row  7 attr 07 [   XXXX]\n"
    "row 10 attr 07 [up two]\n"
    "row 11 attr 07 [up three]\n"
    "row 12 attr 20 []\n"
    "row 14 attr 30 []\n"
    "row 15 attr 07 [down one]\n"
    "row 16 attr 07 [down two]\n"
    "row 18 attr 07 [left  inside]\n"
    "row 19 attr 07 [right]\n"
    "row 23 attr 07 [bottom]\n"
    "row 24 attr 07 [                                                                          "
    "CORNER]\n";

// A key put into the BIOS buffer in memory; DOSBox and vxpc alike.
constexpr const char* kKeysStuffed =
    "stuffed: peek sees 1E61\n"
    "stuffed: wait 1E61\n"
    "stuffed: wait 3B00\n"
    "stuffed: then peek sees none\n";

// Lines that start with "pcic " are about the socket controller, which only
// vxpc has.
constexpr const char* kPortsCommon =
    "in 120: FF\n"
    "inw 120: FFFF\n"
    "in 120 after out: FF\n";

// The tail count includes the leading blank and both inner ones: 1 + 1 + 2 + 1 = 5. Block sizes
// are hexadecimal paragraphs. Block a cannot grow past 0100 while b follows it, but once b is
// freed its 0080 and its one-paragraph header join in, 0181 in total, so 0180 fits.
constexpr const char* kMempsp =
    "psp int 20h: CD 20\n"
    "62h is our psp: yes\n"
    "50h then 51h: 1234\n"
    "62h after restore is our psp: yes\n"
    "tail 5 [ a  b]\n"
    "environment: mcb valid, owner us\n"
    "strings after the variables: 1\n"
    "program [C:\\MEMPSP.COM]\n"
    "4Ah shrink own block: carry 0\n"
    "own block: mcb valid, owner us, size 1000\n"
    "48h FFFFh: carry 1 code 8, largest given\n"
    "48h largest: carry 0\n"
    "48h 100h: carry 0\n"
    "block a: mcb valid, owner us, size 0100\n"
    "48h 80h: carry 0, after a: yes\n"
    "block b: mcb valid, owner us, size 0080\n"
    "4Ah grow a into b: carry 1 code 8, max 0100\n"
    "4Ah shrink a: carry 0\n"
    "block a: mcb valid, owner us, size 0040\n"
    "4Ah grow a back: carry 0\n"
    "49h b: carry 0\n"
    "4Ah grow a over freed b: carry 0\n"
    "block a: mcb valid, owner us, size 0180\n"
    "49h a: carry 0\n"
    "49h no block: carry 1 code 9\n";

// The demo C:'s MSCDEX.EXE on a DOS whose CD-ROM extensions are not vxpc's.
constexpr const char* kMscdexElsewhere =
    "MSCDEX stand-in of the demo PC: this DOS does not offer its CD-ROM extensions here; run "
    "your own MSCDEX\n";

// The driver's INIT through DEVICE.COM, which prints the same report line as
// vxpc boot does for a DEVICE= line.
constexpr const char* kTestdrv =
    "TESTDRV init [TESTDRV.SYS /x Opt]\n"
    "TESTDRV word 1: /x\n"
    "TESTDRV word 2: Opt\n"
    "TESTDRV   status 0100h  resident 1024 bytes\n";
// Status 810Ch is the error bit 8000h, the done bit 0100h and error code 0Ch, general failure.
constexpr const char* kTestdrvFails =
    "TESTDRV init [TESTDRV.SYS /fail]\n"
    "TESTDRV word 1: /fail\n"
    "TESTDRV   status 810Ch  resident 0 bytes\n";

// The 20 bytes are two lines of 8 characters, each with CR LF. Seeking to 5 skips "line ", so the
// next read starts at "one".
constexpr const char* kFiles =
    "via 09h\nvia 40h\n"
    "create ok\nwrote 20\n"
    "read 20: line one\nline two\n"
    "seek 5\nat 5: one\n"
    "write on read-only handle: -1\n"
    "found FILES.TXT 20 attr 20\n"
    "find ends with 18\n"
    "bad path: carry 1 code 3\n"
    "open missing: carry 1 code 2\n"
    "delete: carry 0\n"
    "after delete: code 18\n";
// The DosBoxExitCodes test checks this same value with a literal ERRORLEVEL 3, so the two must
// change together.
constexpr int kFilesStatus = 3;

}  // namespace expected
