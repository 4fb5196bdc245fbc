# Jumps far into the trap that ends the host's own far calls (F000:0410).
.include "dos.inc"
  print before
  ljmp $0xF000, $0x0410
before: .ascii "before the jump\r\n$"
