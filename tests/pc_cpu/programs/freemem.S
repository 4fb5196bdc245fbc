# Prints the largest block free beside its own (shrunk to 4 KB) and ends.
.include "dos.inc"
  mov $0x0FFE, %sp
  mov $0x100, %bx
  dos 0x4A
  mov $0xFFFF, %bx
  dos 0x48
  mov %bx, %ax
  call put_hex
  call put_crlf
  exit 0
.include "util.inc"
