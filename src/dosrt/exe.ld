/* An EXE program in one 64 KB segment: a 32-byte MZ header without
   relocations, then the image at offset 0 of its segment. CS = SS = the image
   segment, SP = 0 (the stack grows down from the top of the segment); the
   minimum allocation covers the segment, so DOS refuses to load it when less
   than 64 KB are free. */
OUTPUT_FORMAT("elf32-i386")
ENTRY(_start)
SECTIONS {
  .mzhdr 0 : AT(0) {
    SHORT(0x5A4D)
    SHORT((_image_end + 32) % 512)
    SHORT((_image_end + 32 + 511) / 512)
    SHORT(0)                                   /* relocations */
    SHORT(2)                                   /* header paragraphs */
    SHORT((0x10000 - ((_image_end + 15) & ~15)) / 16)  /* minimum extra paragraphs */
    SHORT(0xFFFF)                              /* maximum extra paragraphs */
    SHORT(0) SHORT(0)                          /* SS:SP */
    SHORT(0)                                   /* checksum */
    SHORT(_start) SHORT(0)                     /* CS:IP */
    SHORT(0x1C) SHORT(0)                       /* relocation table, overlay */
    LONG(0)
  }
  .text 0 : AT(32) {
    KEEP(*(.start)) *(.text .text.*)
    *(.rodata .rodata.*)
    . = ALIGN(2);
    __init_array_start = .; KEEP(*(SORT(.init_array.*))) KEEP(*(.init_array)) __init_array_end = .;
    *(.data .data.*)
  }
  _image_end = .;
  .bss (NOLOAD) : { __bss_start = .; *(.bss .bss.*) *(COMMON) . = ALIGN(16); __bss_end = .; }
  _end = .;
  /DISCARD/ : { *(.eh_frame*) *(.comment) *(.note*) }
  ASSERT(_end <= 0xF000, "EXE program too large for one 64 KB segment with its stack")
}
