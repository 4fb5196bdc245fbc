# Data stores right beside code that runs, and stores into that code, in one
# page: the code must stay as it is through the data stores and change with
# each store into it. Prints one letter per case ('!' or the old letter when
# wrong):
#  A: a loop of stores into the bytes just before and just after a routine
#     (the same 16 bytes as its code, and the next ones), calling it each time
#  B: then a store into the routine's immediate
#  C: a store into the last bytes of a long routine (40 bytes of NOPs first)
#  D: a store through another segment into the same bytes as C's routine
#  E: a routine run in protected mode, then changed by a store in real mode
.include "dos.inc"
  # A
  mov $200, %cx
beside:
  mov %cl, near_code-1
  mov %cl, near_code+3
  mov %cl, near_code+20
  mov %cl, near_code-17
  call near_code
  loop beside
  call put_dl
  # B
  movb $'B', near_code+1
  call near_code
  call put_dl
  # C
  call long_code
  movb $'C', long_end+1
  call long_code
  call put_dl
  # D: DS one paragraph on, offset 16 less
  mov %cs, %ax
  inc %ax
  mov %ax, %ds
  movb $'D', long_end+1-16
  mov %cs, %ax
  mov %ax, %ds
  call long_code
  call put_dl
  # E
  call pm_call
  movb $'E', pm_code+1
  call pm_call
  call put_dl
  call put_crlf
  exit 0

put_dl:
  mov $2, %ah
  int $0x21
  ret

# Runs pm_code in 16-bit protected mode (a code segment based at this
# program), back in real mode with DL as it left it.
pm_call:
  cli
  xor %eax, %eax
  mov %cs, %ax
  shl $4, %eax
  mov %eax, %ebx
  add $gdt, %eax
  mov %eax, gdtr+2
  mov %ebx, %eax
  mov %ax, gdt+0x08+2
  shr $16, %eax
  mov %al, gdt+0x08+4
  mov %cs, %ax
  mov %ax, back+2
  lgdt gdtr
  mov %cr0, %eax
  or $1, %eax
  mov %eax, %cr0
  ljmp $0x08, $pm16
pm16:
  call pm_code
  mov %cr0, %eax
  and $0xFFFFFFFE, %eax
  mov %eax, %cr0
  ljmp *%cs:back
rm:
  sti
  ret

.include "util.inc"

.balign 16
  .fill 32, 1, 0
near_code:
  mov $'A', %dl
  ret
  .fill 40, 1, 0
long_code:
  .fill 40, 1, 0x90
long_end:
  mov $'?', %dl
  ret
  .fill 24, 1, 0
pm_code:
  mov $'?', %dl
  ret

.balign 8
gdt:
  .quad 0
  .quad 0x00009A000000FFFF     # 08: 16-bit code, base patched
gdtr: .word 0x0F
  .long 0
back: .word rm, 0
