/* VXPOINT.EXE and VXPOINT2.EXE: a 32-byte MZ header without relocations,
   CS:IP 0000h:05AFh, SS:SP 0000h:0000h, 0 to FFFFh extra paragraphs; the load
   image is one segment and begins with the frame of frame.S. */
OUTPUT_FORMAT("elf32-i386")
ENTRY(_start)
SECTIONS {
  .mzhdr 0 : AT(0) {
    SHORT(0x5A4D)
    SHORT((_image_end + 32) % 512)
    SHORT((_image_end + 32 + 511) / 512)
    SHORT(0)                    /* relocations */
    SHORT(2)                    /* header paragraphs */
    SHORT(0)                    /* minimum extra paragraphs */
    SHORT(0xFFFF)               /* maximum */
    SHORT(0) SHORT(0)           /* SS:SP */
    SHORT(0)                    /* checksum */
    SHORT(0x05AF) SHORT(0)      /* CS:IP */
    SHORT(0x1C) SHORT(0)        /* relocation table, overlay */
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
  ASSERT(vx_strategy == 0x1A, "strategy routine must be at 001Ah")
  ASSERT(vx_interrupt == 0x500, "interrupt routine must be at 0500h")
  ASSERT(vx_entry == 0x5AF, "program entry must be at 05AFh")
  ASSERT(Driver_Flag == 0x5B4, "Driver_Flag must be at 05B4h")
  ASSERT(_end <= 0xF000, "the enabler must leave 4096 bytes of stack in its segment")
}
