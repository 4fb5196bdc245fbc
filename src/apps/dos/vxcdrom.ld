/* VXCDROM.SYS: the resident part first (header, request code, its data, the
   zeroed data and the stack), then what only INIT uses (its code, texts and
   printf's formatter), which DOS takes back after INIT: the break address is
   vx_resident_end. */
OUTPUT_FORMAT("elf32-i386")
ENTRY(_start)
SECTIONS {
  . = 0;
  .text : { KEEP(*(.devhdr)) KEEP(*(.start))
            *(EXCLUDE_FILE(*format_cpp.o) .text EXCLUDE_FILE(*format_cpp.o) .text.*) }
  .rodata : { *(EXCLUDE_FILE(*format_cpp.o) .rodata EXCLUDE_FILE(*format_cpp.o) .rodata.*) }
  .init_array : { __init_array_start = .; KEEP(*(SORT(.init_array.*))) KEEP(*(.init_array)) __init_array_end = .; }
  .data : { *(.data .data.*) }
  .bss : { __bss_start = .; *(.bss .bss.*) *(COMMON) . = ALIGN(16); __bss_end = .; }
  .stack : { *(.sysstack) }
  vx_resident_end = .;
  .initpart : { *(.initcode) *format_cpp.o(.text .text.* .rodata .rodata.*) *(.initdata) *(.initbuf) }
  _image_end = .;
  _end = .;
  /DISCARD/ : { *(.eh_frame*) *(.comment) *(.note*) }
  ASSERT(_end <= 0xFFF0, "driver too large for one 64 KB segment")
}
