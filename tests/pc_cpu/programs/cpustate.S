# Prints what a program finds of the CPU at its start: the machine status
# word; the GDTR and the IDTR (limit, base); the high words of ESI and ESP
# and the value of FS.
.include "dos.inc"
  smsw %ax
  call put_hex
  call put_crlf
  sgdt desc
  call put_desc
  sidt desc
  call put_desc
  mov %esi, %eax
  shr $16, %eax
  call put_hex
  mov %esp, %eax
  shr $16, %eax
  call put_hex
  mov %fs, %ax
  call put_hex
  call put_crlf
  exit 0
put_desc:
  mov desc, %ax
  call put_hex
  mov desc+4, %ax
  call put_hex
  mov desc+2, %ax
  call put_hex
  call put_crlf
  ret
desc: .word 0, 0, 0
.include "util.inc"
