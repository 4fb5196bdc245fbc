# Divides by zero with the vector 00h hooked: the handler sees the fault with
# IP at the DIV, skips it and the program goes on.
.include "dos.inc"
  mov $0x2500, %ax
  mov $handler, %dx
  int $0x21
  xor %bl, %bl
  mov $1, %ax
  div %bl
  print after
  exit 0
handler:
  push %bp
  mov %sp, %bp
  addw $2, 2(%bp)               # past the two-byte DIV
  pop %bp
  iret
after: .ascii "divide error handled\r\n$"
