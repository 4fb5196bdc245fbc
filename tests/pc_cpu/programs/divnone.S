# Divides by zero without a handler of its own: DOS's takes it.
.include "dos.inc"
  print before
  xor %bl, %bl
  mov $1, %ax
  div %bl
  print after
  exit 0
before: .ascii "before the divide\r\n$"
after: .ascii "went on\r\n$"
