# A driver whose INIT hooks int 60h (and int 61h into ROM) and then answers
# an error, keeping nothing: its hook into its own block must not outlive it.
.include "dos.inc"
  .word 0xFFFF, 0xFFFF
  .word 0x8000
  .word strategy
  .word interrupt
  .ascii "HOOKFAIL"
request: .word 0, 0
strategy:
  mov %bx, %cs:request
  mov %es, %cs:request+2
  lret
interrupt:
  push %ax
  push %bx
  push %dx
  push %ds
  push %es
  push %cs
  pop %ds
  mov $0x2560, %ax
  mov $handler, %dx
  int $0x21
  push %ds
  mov $0xF000, %dx
  mov %dx, %ds
  mov $0x2561, %ax
  mov $0xFFF0, %dx
  int $0x21
  pop %ds
  les request, %bx
  movw $0, %es:0x0E(%bx)
  mov %cs, %es:0x10(%bx)
  movw $0x810C, %es:3(%bx)
  pop %es
  pop %ds
  pop %dx
  pop %bx
  pop %ax
  lret
handler:
  iret
