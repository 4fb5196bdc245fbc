# EXEC of FIRST.COM, then of SECOND.COM, which DOS loads into the memory that
# the first one left; prints each return code.
.include "dos.inc"
  mov $0x0FFE, %sp
  mov $0x100, %bx
  dos 0x4A
  jc fail
  mov %cs, %ax
  mov %ax, tail_seg
  mov $first, %dx
  call run
  mov $second, %dx
  call run
  exit 0
run:
  mov $block, %bx
  mov $0x4B00, %ax
  int $0x21
  jc fail
  mov %cs, %ax
  mov %ax, %ds
  mov %ax, %es
  dos 0x4D
  call put_hex
  call put_crlf
  ret
fail:
  call put_hex
  exit 1
first: .asciz "FIRST.COM"
second: .asciz "SECOND.COM"
tail: .byte 0
  .ascii "\r"
block:
  .word 0
  .word tail
tail_seg: .word 0
  .word 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF
.include "util.inc"
