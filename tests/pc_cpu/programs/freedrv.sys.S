# A driver whose INIT prints the largest free memory block (int 21h 48h with
# FFFFh paragraphs fails and names it) and keeps nothing.
.include "dos.inc"
  char_driver "FREEDRV "
interrupt:
  pushal
  push %ds
  push %es
  push %cs
  pop %ds
  mov $0xFFFF, %bx
  dos 0x48
  mov %bx, %ax
  call put_hex
  call put_crlf
  les request, %bx
  movw $0, %es:0x0E(%bx)
  mov %cs, %es:0x10(%bx)
  movw $0x0100, %es:3(%bx)
  pop %es
  pop %ds
  popal
  lret
.include "util.inc"
