# Prints a line, then runs into an invalid opcode.
.include "dos.inc"
  print before
  ud2
  exit 0
before: .ascii "before the crash\r\n$"
