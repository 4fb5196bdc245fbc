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
  .rodata : { *(.rodata .rodata.*) }
  .init_array : {
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*) SORT_BY_INIT_PRIORITY(.ctors.*)))
    KEEP(*(.init_array .ctors))
    __init_array_end = .;
  }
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
  /DISCARD/ : { *(.eh_frame .eh_frame_hdr .note .note.* .comment .fini_array .dtors) }
}
