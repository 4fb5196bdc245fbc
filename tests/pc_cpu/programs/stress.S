# The CPU runs in slices: a memory counter and a register counter of a busy
# loop must agree (no instruction runs twice at a slice's end), and many
# int 21h calls in a row each happen exactly once and leave the 32-bit
# registers they do not answer alone.
.include "dos.inc"
  movl $0, %cs:0x8000
  mov $(16 * 65536), %ebp
  xor %esi, %esi
1:
  incl %cs:0x8000
  inc %esi
  dec %ebp
  jnz 1b
  cmp %cs:0x8000, %esi
  je 2f
  mov $5, %bl
  jmp bad
2:
  mov $0xA5A50000, %ebx
  mov $0x5A5A0000, %esi
  mov $0x12340000, %edi
  mov $65536, %ebp
2:
  mov $0x3000, %ax
  int $0x21
  cmp $6, %al
  jne bad_al
  incl calls
  mov $0x12340000, %edi
  shr $16, %ebx             # BX is FF00h now, the high half stays
  cmp $0xA5A5, %bx
  je 3f
  mov $1, %bl
  jmp bad
3:
  mov $0xA5A50000, %ebx
  cmp $0x5A5A0000, %esi
  jne bad_si
  dec %ebp
  jnz 2b
  mov calls, %eax
  cmp $65536, %eax
  jne bad_count
  print good
  exit 0
bad_al:
  mov $2, %bl
  jmp bad
bad_si:
  mov $3, %bl
  jmp bad
bad_count:
  mov $4, %bl
  jmp bad
bad:
  mov calls+2, %ax
  call put_hex
  mov calls, %ax
  call put_hex
  mov %bp, %ax
  call put_hex
  print wrong
  mov %bl, %al
  dos 0x4C
calls: .long 0
good: .ascii "all calls answered\r\n$"
wrong: .ascii "a call went wrong\r\n$"
.include "util.inc"
