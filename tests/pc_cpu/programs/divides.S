# Hooks vector 00h and meets five divide errors in a row (DIV r8 three
# times, DIV r32, AAM 0): the handler sees each one, skips the instruction
# and the program goes on.
.include "dos.inc"
  mov $0x2500, %ax
  mov $handler, %dx
  int $0x21
  mov $3, %cx
1:
  xor %bl, %bl
  mov $1, %ax
  div %bl
  loop 1b
  xor %ebx, %ebx
  mov $1, %eax
  xor %edx, %edx
  div %ebx
  aam $0
  print after
  exit 0
# Past the two-byte instruction, three with an operand-size prefix.
handler:
  push %bp
  mov %sp, %bp
  push %si
  push %ds
  lds 2(%bp), %si
  cmpb $0x66, (%si)
  jne 2f
  incw 2(%bp)
2:
  addw $2, 2(%bp)
  pop %ds
  pop %si
  pop %bp
  push %dx
  push %ax
  print seen
  pop %ax
  pop %dx
  iret
seen: .ascii "divide error\r\n$"
after: .ascii "went on\r\n$"
