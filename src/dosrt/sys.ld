/* A device driver: a flat image at offset 0, the device header first. The
   driver runs its requests on a stack of its own at the end of the image. */
OUTPUT_FORMAT("elf32-i386")
ENTRY(_start)
SECTIONS {
  . = 0;
  .text : { KEEP(*(.devhdr)) KEEP(*(.start)) *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  .init_array : { __init_array_start = .; KEEP(*(SORT(.init_array.*))) KEEP(*(.init_array)) __init_array_end = .; }
  .data : { *(.data .data.*) }
  _image_end = .;
  .bss (NOLOAD) : { __bss_start = .; *(.bss .bss.*) *(COMMON) . = ALIGN(16); __bss_end = .; }
  .stack (NOLOAD) : { *(.sysstack) }
  _end = .;
  /DISCARD/ : { *(.eh_frame*) *(.comment) *(.note*) }
  ASSERT(_end <= 0xFFF0, "driver too large for one 64 KB segment")
}
