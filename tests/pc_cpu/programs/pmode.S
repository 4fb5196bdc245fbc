# Switches to 32-bit protected mode with its own GDT, stores a dword above
# 1 MB (in the HMA), returns to real mode through a 16-bit segment and reads
# it back through FFFF:0010.
.include "dos.inc"
  xor %eax, %eax
  mov %cs, %ax
  shl $4, %eax
  mov %eax, %ebx               # linear base of this program
  add $gdt, %eax
  mov %eax, gdtr+2
  mov %ebx, %eax               # 16-bit code segment base = program base
  mov %ax, gdt+0x18+2
  shr $16, %eax
  mov %al, gdt+0x18+4
  mov %bx, %ax
  lea pm32(%ebx), %eax
  mov %eax, entry
  mov %cs, %ax
  mov %ax, back+2
  cli
  lgdt gdtr
  mov %cr0, %eax
  or $1, %eax
  mov %eax, %cr0
  ljmpl *entry
.code32
pm32:
  mov $0x10, %ax
  mov %ax, %ds
  movl $0x12345678, 0x100000
  ljmp $0x18, $pm16
.code16
pm16:
  mov %cr0, %eax
  and $0xFFFFFFFE, %eax
  mov %eax, %cr0
  ljmp *%cs:back
rm:
  mov %cs, %ax
  mov %ax, %ds
  mov %ax, %ss
  sti
  mov $0xFFFF, %ax
  mov %ax, %es
  mov %es:0x12, %ax
  call put_hex
  mov %es:0x10, %ax
  call put_hex
  call put_crlf
  exit 0
.align 8
gdt:
  .quad 0
  .quad 0x00CF9A000000FFFF     # 08: 32-bit code, flat
  .quad 0x00CF92000000FFFF     # 10: 32-bit data, flat
  .quad 0x00009A000000FFFF     # 18: 16-bit code, base patched
gdtr: .word 0x1F
  .long 0
entry: .long 0
  .word 0x08
back: .word rm, 0
.include "util.inc"
