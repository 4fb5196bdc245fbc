# REP STOS in every form the CPU has, each checked byte by byte with plain
# loads afterwards, with DI and CX as the CPU leaves them. Prints one letter
# per case, or '!' for a wrong one:
#  A: rep stosb, 1000 bytes         B: rep stosw, 3000 words
#  C: rep stosd (66 F3 AB)          D: rep stosd (F3 66 AB)
#  E: rep stosw with DF set (down)  F: CX = 1 and CX = 0
#  G: up to the segment's last word  H: a fill over a routine, then the routine
#  I: a fill in a segment of its own, at an odd address
.include "dos.inc"
  cld
  push %ds
  pop %es
  # A
  mov $0x55, %al
  mov $buf, %di
  mov $1000, %cx
  rep stosb
  mov $'A', %dl
  mov $buf+1000, %bx
  call check_regs
  mov $buf, %si
  mov $1000, %cx
  mov $0x55, %ah
  call check_bytes
  # B
  mov $0x1234, %ax
  mov $buf, %di
  mov $3000, %cx
  rep stosw
  mov $'B', %dl
  mov $buf+6000, %bx
  call check_regs
  mov $buf, %si
  mov $3000, %cx
  mov $0x1234, %bp
  call check_words
  # C
  mov $0xA1B2C3D4, %eax
  mov $buf, %di
  mov $1500, %cx
  .byte 0x66, 0xF3, 0xAB
  mov $'C', %dl
  mov $buf+6000, %bx
  call check_regs
  mov $buf, %si
  mov $1500, %cx
  call check_dwords
  # D
  mov $0x0F1E2D3C, %eax
  mov $buf, %di
  mov $1500, %cx
  .byte 0xF3, 0x66, 0xAB
  mov $'D', %dl
  mov $buf+6000, %bx
  call check_regs
  mov $buf, %si
  mov $1500, %cx
  call check_dwords
  # E: downwards from the last word
  mov $0xBEEF, %ax
  mov $buf+5998, %di
  mov $3000, %cx
  std
  rep stosw
  cld
  mov $'E', %dl
  mov $buf-2, %bx
  call check_regs
  mov $buf, %si
  mov $3000, %cx
  mov $0xBEEF, %bp
  call check_words
  # F: one repeat, then none
  movw $0, buf
  mov $0x7777, %ax
  mov $buf, %di
  mov $1, %cx
  rep stosw
  mov $0, %cx
  rep stosw
  mov $'F', %dl
  mov $buf+2, %bx
  call check_regs
  mov $buf, %si
  mov $1, %cx
  mov $0x7777, %bp
  call check_words
  cmpw $0xBEEF, buf+2
  jne bad_dl
  # G: the last 2000 bytes of the segment 1000h above ours
  mov %ds, %ax
  add $0x1000, %ax
  mov %ax, %es
  mov $0x6A6A, %ax
  mov $0xF830, %di
  mov $1000, %cx
  rep stosw
  mov $'G', %dl
  cmp $0, %di
  jne bad_dl
  cmp $0, %cx
  jne bad_dl
  push %ds
  push %es
  pop %ds
  mov $0xF830, %si
  mov $1000, %cx
  mov $0x6A6A, %bp
  call check_words
  pop %ds
  push %ds
  pop %es
  # H: a routine that ran, filled over with "mov dl, 'H'; ret" halves
  call routine
  mov $routine, %di
  mov $0xC3, %al
  mov $64, %cx
  rep stosb
  movb $0xB2, routine
  movb $'H', routine+1
  mov $'!', %dl
  call routine
  call put_dl
  # I: an odd address in a segment of its own
  mov %ds, %ax
  add $0x2000, %ax
  mov %ax, %es
  mov $0x99, %al
  mov $0x1001, %di
  mov $4001, %cx
  rep stosb
  mov $'I', %dl
  mov $0x1001+4001, %bx
  call check_regs
  push %ds
  push %es
  pop %ds
  mov $0x1001, %si
  mov $4001, %cx
  mov $0x99, %ah
  call check_bytes
  pop %ds
  mov $'\n', %dl
  dos 0x02
  exit 0

# DI must be BX and CX 0; else the letter in DL becomes '!'.
check_regs:
  cmp %bx, %di
  jne 1f
  cmp $0, %cx
  je 2f
1:mov $'!', %dl
2:ret

# CX bytes at SI must all be AH; prints DL (or '!').
check_bytes:
  lodsb
  cmp %ah, %al
  jne bad_dl
  loop check_bytes
  jmp put_dl
check_words:
  lodsw
  cmp %bp, %ax
  jne bad_dl
  loop check_words
  jmp put_dl
check_dwords:
  mov %eax, %ebx
1:lodsl
  cmp %ebx, %eax
  jne bad_dl
  loop 1b
  mov %ebx, %eax
  jmp put_dl
bad_dl:
  mov $'!', %dl
put_dl:
  push %ax
  dos 0x02
  pop %ax
  ret

  .balign 256
routine:
  ret
  .space 255
buf:
  .space 6100
