# Switches to 32-bit protected mode and jumps where no memory is (2 MB).
.include "dos.inc"
  print before
  xor %eax, %eax
  mov %cs, %ax
  shl $4, %eax
  mov %eax, %ebx
  add $gdt, %eax
  mov %eax, gdtr+2
  lea pm32(%ebx), %eax
  mov %eax, entry
  cli
  lgdt gdtr
  mov %cr0, %eax
  or $1, %eax
  mov %eax, %cr0
  ljmpl *entry
.code32
pm32:
  mov $0x200000, %eax
  jmp *%eax
.code16
.align 8
gdt:
  .quad 0
  .quad 0x00CF9A000000FFFF     # 08: 32-bit code, flat
gdtr: .word 0x0F
  .long 0
entry: .long 0
  .word 0x08
before: .ascii "into protected mode\r\n$"
