# A driver whose INIT prints a line and then runs into an invalid opcode.
.include "dos.inc"
  .word 0xFFFF, 0xFFFF
  .word 0x8000
  .word strategy
  .word interrupt
  .ascii "CRASHDRV"
request: .word 0, 0
strategy:
  mov %bx, %cs:request
  mov %es, %cs:request+2
  lret
interrupt:
  push %cs
  pop %ds
  print before
  ud2
before: .ascii "CRASHDRV: before the crash\r\n$"
