# A driver whose INIT hooks int 60h and answers done with the break address
# A000:0000, the start of video memory: DOS must not keep it.
.include "dos.inc"
  char_driver "HIGHBRK "
interrupt:
  push %ax
  push %bx
  push %ds
  push %es
  xor %ax, %ax
  mov %ax, %ds
  movw $strategy, 0x60*4
  mov %cs, 0x60*4+2
  les %cs:request, %bx
  movw $0x0000, %es:0x0E(%bx)
  movw $0xA000, %es:0x10(%bx)
  movw $0x0100, %es:3(%bx)
  pop %es
  pop %ds
  pop %bx
  pop %ax
  lret
