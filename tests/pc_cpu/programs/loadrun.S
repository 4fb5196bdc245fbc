# EXEC 01h as a debugger uses it: loads CHILD.COM without running it, then
# takes the stack and entry point from the block and jumps there itself. The
# child's end comes back to the terminate address (after the EXEC call) with
# the stack as the call left it; then the parent prints the child's code and
# ends with its own status.
.include "dos.inc"
  mov $0x0FFE, %sp
  mov $0x100, %bx
  dos 0x4A
  jc fail
  mov %cs, %ax
  mov %ax, tail_seg
  mov $child, %dx
  mov $block, %bx
  mov $0x4B01, %ax
  int $0x21
  jc fail
  cmpb $0, started
  jne back
  movb $1, started
  mov %sp, parent_sp            # the stack the call returned with
  mov $0x6200, %ax              # the child is the current process now
  int $0x21
  cmp block+0x14, %bx
  jne fail
  cli
  mov block+0x10, %ss
  mov block+0x0E, %sp
  sti
  pop %ax
  mov %bx, %ds
  mov %bx, %es
  ljmp *%cs:block+0x12
back:
  cmp parent_sp, %sp
  jne fail
  mov $0x6200, %ax              # and the parent is again
  int $0x21
  mov %cs, %ax
  cmp %ax, %bx
  jne fail
  dos 0x4D
  push %ax
  print code
  pop %ax
  call put_hex
  call put_crlf
  exit 3
fail:
  call put_hex
  print failed
  exit 1
child: .asciz "CHILD.COM"
tail: .byte 4
  .ascii " abc\r"
block:
  .word 0
  .word tail
tail_seg: .word 0
  .word 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF
  .fill 8, 1, 0
started: .byte 0
parent_sp: .word 0
code: .ascii "child returned $"
failed: .ascii " failed\r\n$"
.include "util.inc"
