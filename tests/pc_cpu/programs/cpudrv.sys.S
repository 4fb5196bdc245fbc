# A character device driver: INIT prints the DEVICE line's text after '=',
# keeps its code up to `resident` and answers done.
.include "dos.inc"
  char_driver "CPUDRV$ "
resident:
interrupt:
  push %ax
  push %bx
  push %dx
  push %si
  push %ds
  push %es
  les %cs:request, %bx
  cmpb $0, %es:2(%bx)
  jne 3f
  lds %es:0x12(%bx), %si
1:
  lodsb
  cmp $13, %al
  je 2f
  cmp $10, %al
  je 2f
  test %al, %al
  jz 2f
  mov %al, %dl
  mov $0x02, %ah
  int $0x21
  jmp 1b
2:
  mov $13, %dl
  mov $0x02, %ah
  int $0x21
  mov $10, %dl
  int $0x21
  movw $resident, %es:0x0E(%bx)
  mov %cs, %es:0x10(%bx)
3:
  movw $0x0100, %es:3(%bx)
  pop %es
  pop %ds
  pop %si
  pop %dx
  pop %bx
  pop %ax
  lret
