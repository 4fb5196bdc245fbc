# Prints its PSP segment and the paragraphs of its memory block (the MCB
# before the PSP): a COM program gets the largest free block there is.
.include "dos.inc"
  mov %cs, %ax
  call put_hex
  mov $' ', %dl
  dos 0x02
  mov %cs, %ax
  dec %ax
  mov %ax, %es
  mov %es:3, %ax
  call put_hex
  call put_crlf
  exit 0
.include "util.inc"
