/* The kit's 32-bit DOS programs: one image linked at 0 (the start-up moves it to
   its load address), then BSS, heap and stack, all in conventional memory. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start16)
SECTIONS
{
  . = 0;
  .stub : { KEEP(*(.stub)) }
  .text : { *(.text.unlikely .text.unlikely.*) *(.text .text.*) }
  __code_end = .;
  .rodata : { *(.rodata .rodata.*) }
  .init_array : {
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*) SORT_BY_INIT_PRIORITY(.ctors.*)))
    KEEP(*(.init_array .ctors))
    __init_array_end = .;
  }
  /* Nothing written shares a 4 KB page with code, wherever DOS puts the
     program: an emulator checks each write into a page that holds code it has
     translated. The read-only data usually covers the distance. */
  . = MAX(., __code_end + 4096);
  .data : { *(.data .data.*) }
  . = ALIGN(16);
  __image_end = .;
  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.*) *(COMMON)
    . = ALIGN(16);
    __bss_end = .;
  }
  __heap_start = .;
  . = . + __heap_size;
  __heap_end = .;
  . = . + __stack_size;
  . = ALIGN(16);
  __stack_top = .;
  /* A page between the stack and what DOS loads above the program (a child's
     code). */
  . = . + 4096;
  __memory_end = .;
  /DISCARD/ : { *(.eh_frame .eh_frame_hdr .note .note.* .comment .fini_array .dtors) }
}
