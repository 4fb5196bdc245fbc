# Enters 32-bit protected mode with its own GDT and IDT, loads flat data
# segments and stops there on an invalid opcode: the CPU is left in
# protected mode when the run ends.
.include "dos.inc"
  xor %eax, %eax
  mov %cs, %ax
  shl $4, %eax
  mov %eax, %ebx
  add $gdt, %eax
  mov %eax, gdtr+2
  mov %ebx, %eax
  add $pm32, %eax
  mov %eax, entry
  cli
  lgdt gdtr
  lidt idtr
  mov %cr0, %eax
  or $1, %eax
  mov %eax, %cr0
  ljmpl *entry
.code32
pm32:
  mov $0x10, %ax
  mov %ax, %ds
  mov %ax, %es
  mov %ax, %fs
  mov %ax, %gs
  mov %ax, %ss
  mov $0x7FFF0, %esp
  mov $0xDEADBEEF, %esi
  ud2
.code16
.align 8
gdt:
  .quad 0
  .quad 0x00CF9A000000FFFF     # 08: 32-bit code, flat
  .quad 0x00CF92000000FFFF     # 10: 32-bit data, flat
gdtr: .word 0x17
  .long 0
idtr: .word 0x07FF
  .long 0x00012340
entry: .long 0
  .word 0x08
