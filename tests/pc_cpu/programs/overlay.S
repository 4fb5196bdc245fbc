# EXEC 03h: loads OVL.BIN into a block of its own and calls it far; EXEC 01h:
# loads CHILD.COM without running it and prints its entry IP.
.include "dos.inc"
  mov $0x0FFE, %sp
  mov $0x100, %bx
  dos 0x4A
  jc fail
  mov $0x10, %bx
  dos 0x48
  jc fail
  mov %ax, ovl_seg
  mov %ax, ovl_block
  mov %ax, ovl_block+2
  mov %cs, %ax
  mov %ax, %es
  mov $ovl, %dx
  mov $ovl_block, %bx
  mov $0x4B03, %ax
  int $0x21
  jc fail
  lcall *ovl_entry
  call put_hex                   # what the overlay left in AX
  call put_crlf
  mov %cs, %ax
  mov %ax, %es
  mov %ax, load_tail+2
  mov $child, %dx
  mov $load_block, %bx
  mov $0x4B01, %ax
  int $0x21
  jc fail
  mov load_block+0x12, %ax       # the child's IP
  call put_hex
  mov $0x6200, %ax
  int $0x21
  cmp load_block+0x14, %bx       # the child is the current process, as on DOS
  jne fail
  mov %cs, %bx                   # back to itself, as a debugger does, so that
  dos 0x50                       # its end is its own (the child's goes with it)
  call put_crlf
  exit 0
fail:
  call put_hex
  exit 1
ovl: .asciz "OVL.BIN"
child: .asciz "CHILD.COM"
ovl_block: .word 0, 0
ovl_entry: .word 0
ovl_seg: .word 0
load_block: .word 0
load_tail: .word empty, 0
  .word 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF
  .fill 8, 1, 0
empty: .byte 0, 13
.include "util.inc"
