# A critical error as DOS raises it. The first tail character picks the int
# 24h handler: r = Retry twice, then Fail; f = Fail; i = Ignore; a = Abort;
# none = DOS's own. Waits for a key (the disk taken out), then opens
# A:\DISK.TXT and creates A:\NEW.TXT, printing AX and the carry of each and
# what function 59h says after the open (AX, class and action); then what the handler saw the last
# time (AH:AL, DI, the saved AX below its frame, 1 when the int 21h frame
# above the saved registers is this program's) and how often it ran. Ends
# with status 5.
.include "dos.inc"
  mov 0x82, %al
  mov %al, mode
  cmp $' ', %al
  jbe ready
  mov $0x2524, %ax
  mov $handler, %dx
  int $0x21
ready:
  print ready_text
  xor %ah, %ah
  int $0x16
  mov $0x3D00, %ax
  mov $old_name, %dx
  int $0x21
  call put_result
  mov $0x59, %ah
  xor %bx, %bx
  int $0x21
  call put_hex
  mov %bx, %ax
  call put_hex
  call put_crlf
  mov $0x3C00, %ax
  xor %cx, %cx
  mov $new_name, %dx
  int $0x21
  call put_result
  mov h_ax, %ax
  call put_hex
  mov h_di, %ax
  call put_hex
  mov s_ax, %ax
  call put_hex
  mov s_ours, %ax
  call put_hex
  mov count, %ax
  call put_hex
  call put_crlf
  exit 5

# AX, then 0001 with carry or 0000.
put_result:
  pushf
  call put_hex
  popf
  mov $0, %ax
  adc $0, %ax
  call put_hex
  call put_crlf
  ret

handler:
  incw %cs:count
  mov %ax, %cs:h_ax
  mov %di, %cs:h_di
  push %bp
  mov %sp, %bp
  # [bp+2] the frame to DOS, [bp+8] the saved AX ... ES, [bp+26] the int 21h frame.
  mov 8(%bp), %ax
  mov %ax, %cs:s_ax
  mov 28(%bp), %ax
  mov %cs, %bp
  cmp %ax, %bp
  jne 1f
  movw $1, %cs:s_ours
1:
  pop %bp
  mov %cs:mode, %ah
  mov $3, %al
  cmp $'f', %ah
  je 2f
  mov $0, %al
  cmp $'i', %ah
  je 2f
  mov $2, %al
  cmp $'a', %ah
  je 2f
  mov $3, %al
  cmpw $3, %cs:count
  jae 2f
  mov $1, %al
2:
  iret

ready_text: .ascii "ready\r\n$"
old_name: .asciz "A:\\DISK.TXT"
new_name: .asciz "A:\\NEW.TXT"
mode: .byte 0
count: .word 0
h_ax: .word 0
h_di: .word 0
s_ax: .word 0
s_ours: .word 0
.include "util.inc"
