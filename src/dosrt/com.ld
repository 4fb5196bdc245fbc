/* A COM program: one segment, loaded at offset 100h after the PSP. The stack
   is at the top of the segment (DOS sets SP there). */
OUTPUT_FORMAT("elf32-i386")
ENTRY(_start)
SECTIONS {
  . = 0x100;
  .text : { KEEP(*(.start)) *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  .init_array : { __init_array_start = .; KEEP(*(SORT(.init_array.*))) KEEP(*(.init_array)) __init_array_end = .; }
  .data : { *(.data .data.*) }
  _image_end = .;
  .bss (NOLOAD) : { __bss_start = .; *(.bss .bss.*) *(COMMON) . = ALIGN(16); __bss_end = .; }
  _end = .;
  /DISCARD/ : { *(.eh_frame*) *(.comment) *(.note*) }
  ASSERT(_end <= 0xF000, "COM program too large for one 64 KB segment with its stack")
}
