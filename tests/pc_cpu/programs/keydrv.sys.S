# A driver whose INIT hooks int 60h (into its resident part), waits for a key
# through DOS (int 21h 08h, a console read: where DOS takes Ctrl-Break) and
# keeps its code up to `resident`.
.code16
  .word 0xFFFF, 0xFFFF
  .word 0x8000
  .word strategy
  .word interrupt
  .ascii "KEYDRV  "
request: .word 0, 0
strategy:
  mov %bx, %cs:request
  mov %es, %cs:request+2
  lret
hooked:
  iret
resident:
interrupt:
  push %ax
  push %bx
  push %ds
  push %es
  xor %ax, %ax
  mov %ax, %ds
  movw $hooked, 0x60*4
  mov %cs, 0x60*4+2
  mov $0x08, %ah
  int $0x21
  les %cs:request, %bx
  movw $resident, %es:0x0E(%bx)
  mov %cs, %es:0x10(%bx)
  movw $0x0100, %es:3(%bx)
  pop %es
  pop %ds
  pop %bx
  pop %ax
  lret
