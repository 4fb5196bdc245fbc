# EXEC: shrinks its block, runs CHILD.COM with a tail, prints the child's
# return code (4Dh) and ends with it plus one.
.include "dos.inc"
  mov $0x0FFE, %sp
  mov $0x100, %bx
  dos 0x4A
  jc fail
  mov %cs, %ax
  mov %ax, tail_seg
  mov $child, %dx
  mov $block, %bx
  mov $0x4B00, %ax
  int $0x21
  jc fail
  mov %cs, %ax
  mov %ax, %ds
  dos 0x4D
  push %ax
  print code
  pop %ax
  call put_hex
  call put_crlf
  inc %al
  dos 0x4C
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
code: .ascii "child returned $"
failed: .ascii " EXEC failed\r\n$"
.include "util.inc"
