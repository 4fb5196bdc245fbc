# Breaks the memory block chain into a loop: the program's own block gets the
# size FFFFh as an 'M' block, whose next block is itself. An allocation must
# be refused with error 7; the program's end finds the chain destroyed.
.include "dos.inc"
  dos 0x62
  dec %bx
  mov %bx, %es
  movb $'M', %es:0
  movw $0xFFFF, %es:3
  mov $0x10, %bx
  dos 0x48
  jnc fail
  call put_hex
  call put_crlf
  exit 0
fail:
  print failed
  exit 1
failed: .ascii "allocated\r\n$"
.include "util.inc"
