// The real-mode start-up of the kit's 32-bit DOS programs, and the way back to
// real mode for every DOS and BIOS call.
//
// The EXE's load module starts with this section at offset 0; the 32-bit
// program follows it, linked at 0 as well. mkexe.py appends the list of the
// program's absolute 32-bit addresses; the start-up adds the load address to
// each, so the program runs flat (base 0) wherever DOS put it. Everything
// stays below 1 MB, so a pointer of the program is also a real-mode address.
//
// Protected mode runs with interrupts off. Each service call goes back to real
// mode, enables interrupts for the call, and returns: the keyboard and the
// timer are served there by the BIOS, as the PC expects.

#define SEL_CODE32 0x08
#define SEL_DATA32 0x10
#define SEL_CODE16 0x18
#define SEL_DATA16 0x20

        .section .stub, "awx"
        .code16
        .globl _start16
_start16:
        jmp start_rm

        // Filled in by mkexe.py from the program's symbols (offsets in the image).
        .balign 4
p_fixups_off:   .long 0
p_fixups_n:     .long 0
p_bss_start:    .long 0
p_bss_end:      .long 0
p_stack_top:    .long 0

        .globl __rm_base, __rm_psp, __rm_seg, __rm_ticks, __rm_old_int8, __rm_int8_off, __rm_break
__rm_base:      .long 0          // linear address of the load module
__rm_psp:       .word 0          // segment of the PSP
__rm_seg:       .word 0          // segment of the load module (this code)
__rm_old_int8:  .long 0          // the vector the hook chains to
__rm_int8_off:  .word rm_int8

        .balign 8
gdt:    .quad 0
        .quad 0x00CF9A000000FFFF // flat 32-bit code
        .quad 0x00CF92000000FFFF // flat 32-bit data
gdt_code16:
        .quad 0x00009A000000FFFF // 16-bit code at the load module, for the way back
gdt_data16:
        .quad 0x000092000000FFFF // 16-bit data with real-mode limits
gdt_end:

gdtr:   .word gdt_end - gdt - 1
        .long 0
        .globl __pm_idt
idtr_pm: .word 32 * 8 - 1
        .long 0
idtr_rm: .word 0x3FF
        .long 0

rm_real_ptr:    .word rm_real, 0           // real-mode far pointer, segment set at start
pm_start_ptr:   .long pm_start             // 32-bit far pointers (linear after fix-up)
                .word SEL_CODE32
pm_back_ptr:    .long pm_back
                .word SEL_CODE32

msg_386:
        .ascii "This program needs an 80386 or later processor.\r\n$"
msg_v86:
        .ascii "The processor runs in virtual-8086 mode (EMM386 or a Windows DOS box): "
        .ascii "start DOS without EMM386 and outside Windows, then run this program again.\r\n$"

        // What changes on every call: no code shares a page with it (the EXE
        // starts at start_rm, 4 KB on), as an emulator checks each write into
        // a page that holds code it has translated.
        .balign 16
__rm_ticks:     .long 0          // timer interrupts seen while the program's hook is on
__rm_break:     .long 0          // DOS ran int 23h (Ctrl-C, Ctrl-Break) since the last look
saved_esp:      .long 0
rm_regs_ptr:    .word 0, 0       // the caller's RmRegs as a real-mode far pointer
rm_int_ptr:     .word 0          // the INT n of the call in int_table

        .balign 8
__pm_idt:
        .space 32 * 8
        .balign 4
rm_stack:
        .space 2048
rm_stack_top:
        .space 4096

start_rm:
        mov %cs, %ax
        mov %ax, %ds
        mov %es, __rm_psp
        mov %ax, __rm_seg

        // An 8086 keeps flag bits 12-15 set, a 286 in real mode keeps them clear.
        pushf
        pop %bx
        mov %bx, %ax
        and $0x0FFF, %ax
        push %ax
        popf
        pushf
        pop %ax
        and $0xF000, %ax
        cmp $0xF000, %ax
        je no386
        mov %bx, %ax
        or $0x7000, %ax
        push %ax
        popf
        pushf
        pop %ax
        push %bx
        popf
        test $0x7000, %ax
        jz no386

        // PE set while DOS thinks it runs in real mode: a memory manager or
        // Windows runs DOS in virtual-8086 mode, and a raw switch is refused.
        smsw %ax
        test $1, %al
        jnz in_v86

        // Ctrl-C (int 23h) is noted here and ends the program through its
        // normal exit once the call is back in protected mode, so that its
        // clean-ups run; a critical error fails the call instead of asking
        // Abort, Retry, Fail. DOS puts both vectors back at the program's end.
        mov $0x2523, %ax
        mov $rm_break, %dx
        int $0x21
        mov $0x2524, %ax
        mov $rm_crit, %dx
        int $0x21

        xor %eax, %eax
        mov %cs, %ax
        shl $4, %eax
        mov %eax, __rm_base
        mov %cs, rm_real_ptr + 2

        // Descriptors at the load module, table addresses linear.
        mov %ax, gdt_code16 + 2
        mov %ax, gdt_data16 + 2
        shr $16, %eax
        mov %al, gdt_code16 + 4
        mov %al, gdt_data16 + 4
        mov __rm_base, %eax
        xor %edx, %edx
        mov $gdt, %dx
        add %eax, %edx
        mov %edx, gdtr + 2
        xor %edx, %edx
        mov $__pm_idt, %dx
        add %eax, %edx
        mov %edx, idtr_pm + 2

        // The program's absolute addresses become linear ones.
        mov p_fixups_n, %ecx
        mov p_fixups_off, %esi
fix_next:
        test %ecx, %ecx
        jz fix_done
        mov %esi, %eax
        call rm_address
        mov %es:(%di), %eax
        call rm_address
        mov __rm_base, %eax
        add %eax, %es:(%di)
        add $4, %esi
        dec %ecx
        jmp fix_next
fix_done:
        pushw $2        // no IOPL or nested-task bits left from DOS or the CPU test
        popf
        lgdtl gdtr
        lidtl idtr_pm
        mov %cr0, %eax
        or $1, %eax
        mov %eax, %cr0
        ljmpl *pm_start_ptr

        // ES:DI := the byte at offset EAX of the load module.
rm_address:
        add __rm_base, %eax
        mov %ax, %di
        and $15, %di
        shr $4, %eax
        mov %ax, %es
        ret

no386:
        mov $msg_386, %dx
        jmp refuse
in_v86:
        mov $msg_v86, %dx
refuse:
        mov $9, %ah
        int $0x21
        mov $0x4C01, %ax
        int $0x21

        // DOS runs the call again after the IRET.
rm_break:
        movb $1, %cs:__rm_break
        iret
rm_crit:
        mov $3, %al     // fail the call
        iret

        // The program's timer hook: counted here, dispatched in protected mode
        // at the next service call; the BIOS handler keeps the clock running.
rm_int8:
        incl %cs:__rm_ticks
        ljmp *%cs:__rm_old_int8

        // ------------------------------------------------------------------
        // void __realmode_int(int n, RmRegs* r), n in EAX and r in EDX: the
        // call in real mode. The registers go straight from and to the
        // caller's structure (below 1 MB, so real mode reaches it); the INT is
        // one of int_table's, so no code is ever written.
        .code32
        .globl __realmode_int
__realmode_int:
        push %ebp
        push %ebx
        push %esi
        push %edi
        movzbl %al, %eax
        lea (int_table - _start16)(,%eax,4), %eax
        mov %ax, rm_int_ptr
        mov %edx, %eax
        shl $12, %eax
        mov %dx, %ax
        and $0xFFFF000F, %eax
        mov %eax, rm_regs_ptr
        mov %esp, saved_esp
        ljmp $SEL_CODE16, $(to_rm16 - _start16)

        .code16
to_rm16:
        mov $SEL_DATA16, %ax
        mov %ax, %ds
        mov %ax, %es
        mov %ax, %fs
        mov %ax, %gs
        mov %ax, %ss
        xor %esp, %esp
        mov $rm_stack_top, %sp
        mov %cr0, %eax
        and $0xFFFFFFFE, %eax
        mov %eax, %cr0
        ljmp *%cs:rm_real_ptr
rm_real:
        mov %cs, %ax
        mov %ax, %ss
        mov $rm_stack_top, %sp
        lidtl %cs:idtr_rm
        // struct RmRegs: eax 0, ebx 4, ecx 8, edx 12, esi 16, edi 20, ebp 24,
        // ds 28, es 30, flags 32.
        lfs %cs:rm_regs_ptr, %si
        mov %fs:28(%si), %ds
        mov %fs:30(%si), %es
        mov %fs:0(%si), %eax
        mov %fs:4(%si), %ebx
        mov %fs:8(%si), %ecx
        mov %fs:12(%si), %edx
        mov %fs:20(%si), %edi
        mov %fs:24(%si), %ebp
        mov %fs:16(%si), %esi
        sti
        call *%cs:rm_int_ptr
        cli
        cld
        push %esi
        pushf
        lfs %cs:rm_regs_ptr, %si
        popw %fs:32(%si)
        mov %ds, %fs:28(%si)
        mov %es, %fs:30(%si)
        mov %eax, %fs:0(%si)
        mov %ebx, %fs:4(%si)
        mov %ecx, %fs:8(%si)
        mov %edx, %fs:12(%si)
        mov %edi, %fs:20(%si)
        mov %ebp, %fs:24(%si)
        popl %fs:16(%si)
        mov %cs, %ax
        mov %ax, %ds
        // A program started by the call (EXEC) may have loaded tables of its own.
        lgdtl gdtr
        lidtl idtr_pm
        mov %cr0, %eax
        or $1, %eax
        mov %eax, %cr0
        ljmpl *%cs:pm_back_ptr

        // INT n; RET for every n, four bytes each.
        .balign 4
int_table:
        .set n, 0
        .rept 256
        .byte 0xCD, n, 0xC3, 0x90
        .set n, n + 1
        .endr

        .code32
pm_back:
        mov $SEL_DATA32, %ax
        mov %ax, %ds
        mov %ax, %es
        mov %ax, %fs
        mov %ax, %gs
        mov %ax, %ss
        mov saved_esp, %esp
        pop %edi
        pop %esi
        pop %ebx
        pop %ebp
        ret

        // The first entry: flat segments, the program's stack, BSS cleared.
pm_start:
        mov $SEL_DATA32, %ax
        mov %ax, %ds
        mov %ax, %es
        mov %ax, %fs
        mov %ax, %gs
        mov %ax, %ss
        mov p_stack_top, %esp
        add __rm_base, %esp
        // BSS cleared where it is not zero already (a store costs an emulator
        // far more than a read).
        mov p_bss_start, %edi
        mov p_bss_end, %ecx
        sub %edi, %ecx
        shr $2, %ecx
        add __rm_base, %edi
        xor %eax, %eax
        cld
        jecxz 2f
1:      repe scasl
        je 2f
        movl $0, -4(%edi)
        test %ecx, %ecx
        jnz 1b
2:
        call __pm32_main
        push %eax               // the status, in EAX too
        call __pm32_terminate

        // Processor exceptions: number and frame to the run-time, which says
        // what happened and ends the program.
        .globl __pm_fault_stubs
        .balign 8
__pm_fault_stubs:
        .irp n, 0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31
        .balign 8
        push $\n
        jmp fault_common
        .endr
fault_common:
        mov $SEL_DATA32, %ax
        mov %ax, %ds
        mov %ax, %es
        mov %ax, %ss
        mov %esp, %eax          // the frame, in EAX too
        push %eax
        call __pm32_fault

        .section .note.GNU-stack, "", @progbits
