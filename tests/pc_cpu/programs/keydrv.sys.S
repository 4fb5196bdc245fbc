# A driver whose INIT hooks int 60h (into its resident part), waits for a key
# through DOS (int 21h 08h, a console read: where DOS takes Ctrl-Break) and
# keeps its code up to `resident`.
.include "dos.inc"
  char_driver "KEYDRV  "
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
