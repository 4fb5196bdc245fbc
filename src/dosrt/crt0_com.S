/* Start-up of a COM program: CS = DS = ES = SS = the PSP, SP at the top. */
        .code16
        .section .start, "ax"
        .globl  _start
_start:
        cld
        movw    %cs, %ax
        movw    %ax, %ds
        movw    %ax, dosrt_psp
        movw    $__bss_start, %di
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb
        cli
        movw    $0xFFF0, %sp            /* high word of ESP cleared: code addresses through ESP */
        movzwl  %sp, %esp
        sti
        /* Ctrl-C and Ctrl-Break end the program through exit, its clean-ups
           first; DOS puts the vector back at the program's end. */
        movw    $0x2523, %ax
        movw    $break_entry, %dx
        int     $0x21
        xorl    %ebp, %ebp
        calll   dosrt_start
1:      jmp     1b

#include "crt0_break.inc"
