# A driver whose INIT prints a line and then runs into an invalid opcode.
.include "dos.inc"
  char_driver "CRASHDRV"
interrupt:
  push %cs
  pop %ds
  print before
  ud2
before: .ascii "CRASHDRV: before the crash\r\n$"
