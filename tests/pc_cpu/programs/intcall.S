# int 21h from a program as the CPU runs it: through the vector, with the
# interrupt frame on the stack and the flags the service returns. Prints one
# letter per case, or '!' for a wrong one:
#  A: 30h: AX the version, the other registers and SP as they were, the frame
#     (return IP, CS, flags) left below SP as the CPU's INT and IRET leave it
#  B: carry and AX of a failed open (3Dh of a missing file), with carry clear
#     before; carry clear after a create (3Ch), with carry set before
#  C: IF and DF as the caller had them (IF set and DF set; then IF clear)
#  D: a handler of the program's own on int 21h answers alone (IRET)
#  E: a handler that counts the calls and chains to the vector it found
#  F: the vector back at its old value: the call goes straight to DOS again
.include "dos.inc"
  # A
  mov $0x1111, %si
  mov $0x2222, %di
  mov $0x3333, %bp
  mov $0x4444, %dx
  mov %sp, %bx
  mov %bx, saved_sp
  mov $0x30, %ah
  int $0x21
after_a:
  mov $'A', %dl
  cmp $0, %al
  je a_bad
  cmp $0x1111, %si
  jne a_bad
  cmp $0x2222, %di
  jne a_bad
  cmp $0x3333, %bp
  jne a_bad
  cmp saved_sp, %sp
  jne a_bad
  mov %sp, %bx
  cmpw $after_a, -6(%bx)
  jne a_bad
  mov %cs, %ax
  cmp %ax, -4(%bx)
  jne a_bad
  jmp a_ok
a_bad:
  mov $'!', %dl
a_ok:
  call put_dl

  # B
  clc
  mov $missing, %dx
  mov $0x3D00, %ax
  int $0x21
  jnc b_bad
  cmp $2, %ax
  jne b_bad
  stc
  mov $made, %dx
  xor %cx, %cx
  mov $0x3C, %ah
  int $0x21
  jc b_bad
  mov %ax, %bx
  mov $0x3E, %ah
  int $0x21
  jc b_bad
  mov $made, %dx
  mov $0x41, %ah
  int $0x21
  jc b_bad
  mov $'B', %dl
  jmp b_done
b_bad:
  mov $'!', %dl
b_done:
  call put_dl

  # C
  mov $'C', %bp
  sti
  std
  mov $0x30, %ah
  int $0x21
  pushf
  pop %ax
  cld
  test $0x0200, %ax
  jz c_bad
  test $0x0400, %ax
  jz c_bad
  cli
  mov $0x30, %ah
  int $0x21
  pushf
  pop %ax
  sti
  test $0x0200, %ax
  jnz c_bad
  jmp c_done
c_bad:
  mov $'!', %bp
c_done:
  mov %bp, %dx
  call put_dl

  # The vector as DOS has it.
  mov $0x3521, %ax
  int $0x21
  mov %bx, old_off
  mov %es, old_seg

  # D
  mov $own, %dx
  mov $0x2521, %ax
  int $0x21
  mov $0x30, %ah
  int $0x21
  call restore
  mov $'D', %dl
  cmp $0x5A5A, %ax
  je d_ok
  mov $'!', %dl
d_ok:
  call put_dl

  # E
  mov $chain, %dx
  mov $0x2521, %ax
  int $0x21
  movw $0, calls
  mov $0x30, %ah
  int $0x21
  mov %ax, %cx
  stc
  mov $missing, %dx
  mov $0x3D00, %ax
  int $0x21
  sbb %si, %si
  call restore
  mov $'E', %dl
  cmpw $2, calls  # 30h and 3Dh
  jne e_bad
  cmp $0, %cl
  je e_bad
  cmp $0xFFFF, %si  # carry of the failed open
  jne e_bad
  jmp e_ok
e_bad:
  mov $'!', %dl
e_ok:
  call put_dl

  # F
  movw $0, calls
  mov $0x30, %ah
  int $0x21
  mov $'F', %dl
  cmpw $0, calls
  jne f_bad
  cmp $0, %al
  jne f_ok
f_bad:
  mov $'!', %dl
f_ok:
  call put_dl
  call put_crlf
  exit 0

# Straight into the vector table: the program's handler may not pass 25h on.
restore:
  push %ax
  push %es
  xor %ax, %ax
  mov %ax, %es
  cli
  mov old_off, %ax
  mov %ax, %es:0x84
  mov old_seg, %ax
  mov %ax, %es:0x86
  sti
  pop %es
  pop %ax
  ret

own:
  mov $0x5A5A, %ax
  iret

chain:
  incw %cs:calls
  ljmp *%cs:old_off

put_dl:
  push %ax
  mov $0x02, %ah
  int $0x21
  pop %ax
  ret

.include "util.inc"

missing: .asciz "NOSUCH.DAT"
made: .asciz "MADE.TMP"
saved_sp: .word 0
calls: .word 0
old_off: .word 0
old_seg: .word 0
