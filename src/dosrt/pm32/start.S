// The real-mode start-up of the kit's 32-bit DOS programs, and the way back to
// real mode for every DOS and BIOS call.
//
// The EXE's load module starts with this section at offset 0; the 32-bit
// program follows it, linked at 0 as well. mkexe.py appends the list of the
// program's absolute 32-bit addresses; the start-up adds the load address to
// each, so the program runs flat (base 0) wherever DOS put it. Everything
// stays below 1 MB, so a pointer of the program is also a real-mode address.
//
// The way into 32-bit flat mode is chosen as the DOS extenders of the era
// chose it: a DPMI host (a Windows DOS box, HDPMI, CWSDPMI) makes the program
// a DPMI 0.9 client, and each service call is the host's real-mode call; under
// a memory manager that runs DOS in virtual-8086 mode (EMM386, JEMM, QEMM) the
// VCPI server switches the CPU, with page tables of the program's own over the
// server's first page table; in real mode the switch is the program's own.
// Without DPMI, protected mode runs with interrupts off. Each service call goes
// back to real (or virtual-8086) mode, enables interrupts for the call, and
// returns: the keyboard and the timer are served there by the BIOS, as the PC
// expects.

#define SEL_CODE32 0x08
#define SEL_DATA32 0x10
#define SEL_CODE16 0x18
#define SEL_DATA16 0x20
#define SEL_TSS 0x28
#define SEL_VCPI 0x30   // the VCPI server's three descriptors: code first

#define MODE_RAW 0
#define MODE_VCPI 1
#define MODE_DPMI 2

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
        .globl __rm_mode, __rm_env, __pm_sel_code, __pm_sel_data, __rm_pic, __dpmi_env_sel
__rm_base:      .long 0          // linear address of the load module
__rm_psp:       .word 0          // segment of the PSP
__rm_seg:       .word 0          // segment of the load module (this code)
__rm_old_int8:  .long 0          // the vector the hook chains to
__rm_int8_off:  .word rm_int8
__rm_mode:      .byte MODE_RAW   // how protected mode was entered
__rm_pic:       .byte 0x08, 0x70 // the interrupt controllers' vector bases (VCPI tells)
__rm_env:       .word 0          // the environment's segment, as DOS gave it
__pm_sel_code:  .word SEL_CODE32 // the flat selectors (a DPMI host hands out its own)
__pm_sel_data:  .word SEL_DATA32
        .balign 8
gdt:    .quad 0
        .quad 0x00CF9A000000FFFF // flat 32-bit code
        .quad 0x00CF92000000FFFF // flat 32-bit data
gdt_code16:
        .quad 0x00009A000000FFFF // 16-bit code at the load module, for the way back
gdt_data16:
        .quad 0x000092000000FFFF // 16-bit data with real-mode limits
gdt_tss:
        .quad 0x0000890000000067 // the task state VCPI loads (base set at start)
gdt_vcpi:
        .quad 0, 0, 0            // filled by the VCPI server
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

        // What changes on every call: no code that runs on every call shares a
        // page with it (that code starts 4 KB after the real-mode stack), as an
        // emulator checks each write into a page that holds code it has
        // translated.
        .balign 16
__rm_ticks:     .long 0          // timer interrupts seen while the program's hook is on
__rm_break:     .long 0          // DOS ran int 23h (Ctrl-C, Ctrl-Break) since the last look
saved_esp:      .long 0
rm_regs_ptr:    .word 0, 0       // the caller's RmRegs as a real-mode far pointer
rm_int_ptr:     .word 0          // the INT n of the call in int_table
        .balign 4
        // The DPMI host's real-mode call structure: EDI ESI EBP - EBX EDX ECX
        // EAX, flags, ES DS FS GS, IP CS SP SS.
dpmi_rmcs:      .space 0x32
        .balign 4
rm_stack:
        .space 2048
rm_stack_top:

        // The one-time start-up and its messages fill the distance to the code
        // that runs on every call.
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
        // The environment as DOS gave it: a DPMI host puts a selector there.
        mov __rm_psp, %es
        mov %es:0x2C, %ax
        mov %ax, __rm_env
        push %ds
        pop %es

        // A DPMI host first: it is there in a Windows DOS box, and under
        // HDPMI or CWSDPMI whatever mode DOS runs in.
        mov $0x1687, %ax
        int $0x2F
        test %ax, %ax
        jnz 1f
        test $1, %bl            // 32-bit clients
        jnz start_dpmi
1:
        // PE set while DOS thinks it runs in real mode: a memory manager runs
        // DOS in virtual-8086 mode, and only its VCPI service can switch.
        smsw %ax
        test $1, %al
        jnz start_v86

        // Real mode: the switch is the program's own.
        pushw $2        // no IOPL or nested-task bits left from DOS or the CPU test
        popf
        lgdtl gdtr
        lidtl idtr_pm
        mov %cr0, %eax
        or $1, %eax
        mov %eax, %cr0
        ljmpl *pm_start_ptr

start_v86:
        // A VCPI server answers DE00h on int 67h; without an int 67h handler
        // there is nobody to ask.
        push %ds
        xor %ax, %ax
        mov %ax, %ds
        mov 0x67 * 4, %eax
        pop %ds
        test %eax, %eax
        jz in_v86
        mov $0xDE00, %ax
        int $0x67
        test %ah, %ah
        jnz in_v86

        // The page directory and the first page table: 8 KB on a 4 KB
        // boundary, from DOS, the block cut back to what is used.
        mov $0x48, %ah
        mov $0x300, %bx
        int $0x21
        jc no_memory
        mov %ax, %es
        movzwl %ax, %edx
        shl $4, %edx
        lea 0xFFF(%edx), %eax
        and $0xFFFFF000, %eax
        mov %eax, vcpi_pd
        lea 0x2000(%eax), %ebx
        sub %edx, %ebx
        shr $4, %ebx
        mov $0x4A, %ah
        int $0x21
        mov vcpi_pd, %eax
        shr $4, %eax
        mov %ax, %es
        xor %di, %di
        xor %ax, %ax
        mov $0x1000, %cx
        cld
        rep stosw

        // The server fills the page table with its mapping of the first
        // megabyte and our table's three descriptors for itself.
        mov %es, %ax
        add $0x100, %ax
        mov %ax, %es
        xor %di, %di
        mov $gdt_vcpi, %si
        mov $0xDE01, %ax
        int $0x67
        push %ds
        pop %es
        test %ah, %ah
        jnz vcpi_refused
        mov %ebx, vcpi_entry

        // Physical addresses: the page table into the directory's first
        // entry, the directory into CR3.
        mov vcpi_pd, %ecx
        shr $12, %ecx
        inc %cx
        mov $0xDE06, %ax
        int $0x67
        test %ah, %ah
        jnz vcpi_refused
        and $0xFFFFF000, %edx
        or $7, %dl              // present, writable, user
        mov vcpi_pd, %eax
        shr $4, %eax
        mov %ax, %es
        mov %edx, %es:0
        push %ds
        pop %es
        mov vcpi_pd, %ecx
        shr $12, %ecx
        mov $0xDE06, %ax
        int $0x67
        test %ah, %ah
        jnz vcpi_refused
        and $0xFFFFF000, %edx
        mov %edx, vcpi_to_start
        mov %edx, vcpi_to_back

        // Where the interrupt controllers deliver: protected mode runs with
        // interrupts off, so this is only told, never hooked.
        mov $0xDE0A, %ax
        int $0x67
        test %ah, %ah
        jnz 2f
        mov %bl, __rm_pic
        mov %cl, __rm_pic + 1
2:
        // The task state the switch loads.
        xor %eax, %eax
        mov $vcpi_tss, %ax
        add __rm_base, %eax
        mov %ax, gdt_tss + 2
        shr $16, %eax
        mov %al, gdt_tss + 4
        mov %ah, gdt_tss + 7
        movb $MODE_VCPI, __rm_mode
        cli
        mov vcpi_to_start_lin, %esi
        mov $0xDE0C, %ax
        int $0x67
        jmp vcpi_refused        // not reached when the server switched

start_dpmi:
        // ES:DI is the host's mode switch; SI paragraphs of its own data.
        mov %di, dpmi_entry
        mov %es, dpmi_entry + 2
        push %ds
        pop %es
        test %si, %si
        jz 3f
        mov %si, %bx
        mov $0x48, %ah
        int $0x21
        jc no_memory
        mov %ax, %es
3:
        mov $1, %ax             // a 32-bit client
        lcallw *dpmi_entry
        jc dpmi_refused
        // Protected mode now, in this code's segment. Two descriptors, flat,
        // at the privilege level the host runs the program at.
        movb $MODE_DPMI, __rm_mode
        xor %ax, %ax
        mov $2, %cx
        int $0x31
        jc dpmi_failed
        mov %ax, __pm_sel_code
        mov %ax, pm_start_ptr + 4
        mov $3, %ax
        int $0x31
        add __pm_sel_code, %ax
        mov %ax, __pm_sel_data
        mov $0xC09A, %cx        // present code, readable, 32-bit, page-granular
        mov __pm_sel_code, %bx
        call dpmi_flat
        jc dpmi_failed
        mov $0xC092, %cx        // present data, writable, 32-bit, page-granular
        mov __pm_sel_data, %bx
        call dpmi_flat
        jc dpmi_failed
        // DOS and the programs this one starts need the environment's segment.
        mov %es:0x2C, %ax
        mov %ax, __dpmi_env_sel
        mov __rm_env, %ax
        mov %ax, %es:0x2C
        ljmpl *pm_start_ptr

        // Descriptor BX: base 0, access rights CX, the whole address space
        // (or, where the host allows no more, the first megabyte and the HMA).
dpmi_flat:
        mov %cs, %ax            // the descriptor's privilege level is the program's
        and $3, %al
        shl $5, %al
        or %al, %cl
        push %cx
        mov $7, %ax
        xor %cx, %cx
        xor %dx, %dx
        int $0x31
        pop %cx
        jc 4f
        mov $9, %ax
        int $0x31
        jc 4f
        mov $8, %ax
        mov $0xFFFF, %cx
        mov $0xFFFF, %dx
        int $0x31
        jnc 4f
        mov $8, %ax
        mov $0x0010, %cx
        mov $0xFFFF, %dx
        int $0x31
4:      ret

dpmi_failed:
        // A client that cannot go on ends through the host.
        mov $msg_dpmi, %dx
        mov $9, %ah
        int $0x21
        mov $0x4C01, %ax
        int $0x21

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
        jmp refuse
vcpi_refused:
        sti
        mov $msg_vcpi, %dx
        jmp refuse
dpmi_refused:
        mov $msg_dpmi, %dx
        jmp refuse
no_memory:
        mov $msg_memory, %dx
refuse:
        push %cs
        pop %ds
        mov $9, %ah
        int $0x21
        mov $0x4C01, %ax
        int $0x21

msg_386:
        .ascii "This program needs an 80386 or later processor.\r\n$"
msg_v86:
        .ascii "The processor runs in virtual-8086 mode without a VCPI or DPMI service: "
        .ascii "start DOS with EMM386 (or JEMM, QEMM), inside Windows, or without a memory "
        .ascii "manager, then run this program again.\r\n$"
msg_vcpi:
        .ascii "The VCPI service of the memory manager refused to switch to protected mode.\r\n$"
msg_dpmi:
        .ascii "The DPMI host refused to take this program as a 32-bit client.\r\n$"
msg_memory:
        .ascii "Not enough memory to start this program.\r\n$"


        // Written once at the start, or only on the way out.
        .balign 4
vcpi_entry:     .long 0          // the VCPI server's protected-mode entry
                .word SEL_VCPI
dpmi_entry:     .word 0, 0       // the DPMI host's mode switch
__dpmi_env_sel: .word 0          // what the host put into the PSP for the environment
vcpi_pd:        .long 0          // linear address of the page directory

        // VCPI's switch from virtual-8086 mode: CR3, the linear addresses of
        // the descriptor table registers, LDTR, TR, then CS:EIP. One for the
        // first entry, one for the way back from each call.
        .balign 4
vcpi_to_start:
        .long 0, gdtr, idtr_pm
        .word 0, SEL_TSS
        .long pm_start
        .word SEL_CODE32
vcpi_to_back:
        .long 0, gdtr, idtr_pm
        .word 0, SEL_TSS
        .long pm_back
        .word SEL_CODE32
vcpi_to_start_lin: .long vcpi_to_start
vcpi_to_back_lin:  .long vcpi_to_back

        .balign 4
fault_n:        .long 0          // an exception a DPMI host reported
fault_eip:      .long 0
        .balign 8
vcpi_tss:       .space 104

        .balign 8
__pm_idt:
        .space 32 * 8

        .org rm_stack_top + 4096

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
        cmpb $MODE_DPMI, __rm_mode
        je dpmi_int
        movzbl %al, %eax
        lea (int_table - _start16)(,%eax,4), %eax
        mov %ax, rm_int_ptr
        mov %edx, %eax
        shl $12, %eax
        mov %dx, %ax
        and $0xFFFF000F, %eax
        mov %eax, rm_regs_ptr
        mov %esp, saved_esp
        cmpb $MODE_VCPI, __rm_mode
        je vcpi_int
        ljmp $SEL_CODE16, $(to_rm16 - _start16)

        // To virtual-8086 mode through the server: the frame is what an IRET
        // to that mode takes (EIP, CS, EFLAGS, ESP, SS, ES, DS, FS, GS), above
        // the far call's own return address.
vcpi_int:
        movzwl __rm_seg, %eax
        push %eax               // GS
        push %eax               // FS
        push %eax               // DS
        push %eax               // ES
        push %eax               // SS
        pushl $(rm_stack_top - _start16)
        pushl $0x0002           // interrupts off until the call itself
        push %eax               // CS
        pushl $(rm_real - _start16)
        mov $0xDE0C, %eax
        lcall *vcpi_entry

        // The host's real-mode call: its structure filled from the caller's,
        // this module's stack for the call (an EXEC needs more than the
        // host's own), and the results back.
dpmi_int:
        movzbl %al, %ebx        // BL the interrupt, BH 0
        mov %edx, %esi
        mov $dpmi_rmcs, %edi
        xor %ecx, %ecx
1:      movzbl rmcs_map(,%ecx,2), %eax
        mov (%esi,%eax), %eax
        movzbl rmcs_map + 1(,%ecx,2), %edx
        mov %eax, (%edi,%edx)
        inc %ecx
        cmp $7, %ecx
        jb 1b
        movl $0, 0x0C(%edi)
        movw $0x0202, 0x20(%edi)
        mov 30(%esi), %ax
        mov %ax, 0x22(%edi)
        mov 28(%esi), %ax
        mov %ax, 0x24(%edi)
        movl $0, 0x26(%edi)     // FS, GS
        movl $0, 0x2A(%edi)     // CS:IP: the interrupt's vector decides
        movw $(rm_stack_top - _start16), 0x2E(%edi)
        mov __rm_seg, %ax
        mov %ax, 0x30(%edi)
        push %esi
        xor %ecx, %ecx
        mov $0x0300, %eax
        int $0x31
        pop %esi
        mov $dpmi_rmcs, %edi
        xor %ecx, %ecx
2:      movzbl rmcs_map + 1(,%ecx,2), %edx
        mov (%edi,%edx), %eax
        movzbl rmcs_map(,%ecx,2), %edx
        mov %eax, (%esi,%edx)
        inc %ecx
        cmp $7, %ecx
        jb 2b
        mov 0x20(%edi), %ax
        mov %ax, 32(%esi)
        mov 0x22(%edi), %ax
        mov %ax, 30(%esi)
        mov 0x24(%edi), %ax
        mov %ax, 28(%esi)
        pop %edi
        pop %esi
        pop %ebx
        pop %ebp
        ret

        // The general registers, each as an offset in RmRegs and one in the
        // host's structure: EDI ESI EBP EBX EDX ECX EAX.
rmcs_map:
        .byte 20, 0x00, 16, 0x04, 24, 0x08, 4, 0x10, 12, 0x14, 8, 0x18, 0, 0x1C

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
        cmpb $MODE_VCPI, %cs:__rm_mode
        je 1f                   // the server set up virtual-8086 mode itself
        lidtl %cs:idtr_rm
1:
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
        clc                     // DOS leaves the carry of some calls as it finds it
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
        cmpb $MODE_VCPI, __rm_mode
        je vcpi_back
        // A program started by the call (EXEC) may have loaded tables of its own.
        lgdtl gdtr
        lidtl idtr_pm
        mov %cr0, %eax
        or $1, %eax
        mov %eax, %cr0
        ljmpl *%cs:pm_back_ptr

        // Back through the server; the task state it loads must not be
        // marked busy from the last time.
vcpi_back:
        andb $0xFD, gdt_tss + 5
        mov vcpi_to_back_lin, %esi
        mov $0xDE0C, %ax
        int $0x67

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
        mov $SEL_DATA32, %ax    // raw and VCPI: the program's own table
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
        mov %cs:__pm_sel_data, %ax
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

        // A DPMI host calls an exception handler on a stack of its own with a
        // far return: the handler notes what happened and returns to the
        // program's code at dpmi_after_fault, on the program's own stack, so
        // that the message and the end go through the host's normal services.
        // Frame after the stub's push: n, return EIP, CS, error code, EIP, CS,
        // EFLAGS, ESP, SS.
        .globl __dpmi_fault_stubs
        .balign 8
__dpmi_fault_stubs:
        .irp n, 0,1,2,3,4,5,6,7,8,9,10,11,12,13,14
        .balign 8
        push $\n
        jmp dpmi_fault_common
        .endr
dpmi_fault_common:
        push %eax
        push %ds
        mov %cs:__pm_sel_data, %ax
        mov %ax, %ds
        mov 8(%esp), %eax
        mov %eax, fault_n
        mov 24(%esp), %eax
        mov %eax, fault_eip
        movl $dpmi_after_fault, 24(%esp)
        movzwl __pm_sel_code, %eax
        mov %eax, 28(%esp)
        mov p_stack_top, %eax
        add __rm_base, %eax
        mov %eax, 36(%esp)
        movzwl __pm_sel_data, %eax
        mov %eax, 40(%esp)
        pop %ds
        pop %eax
        add $4, %esp
        lret
dpmi_after_fault:
        mov %cs:__pm_sel_data, %ax
        mov %ax, %ds
        mov %ax, %es
        pushl fault_eip
        pushl fault_eip         // where the frame of an exception with an error code has it
        pushl fault_n
        mov %esp, %eax
        push %eax
        call __pm32_fault

        .section .note.GNU-stack, "", @progbits
