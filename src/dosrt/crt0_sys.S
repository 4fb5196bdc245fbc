/* Device header, strategy and interrupt routines of a driver. The interrupt
   routine saves the caller's registers, runs the request on the driver's own
   stack with DS = ES = SS = the driver's segment and returns far to DOS.
   DEVICE_ATTR and DEVICE_NAME (eight characters) come from the build. */
        .code16
        .section .devhdr, "ax"
        .globl  _start
_start:
        .word   0xFFFF, 0xFFFF
        .word   DEVICE_ATTR
        .word   dosrt_strategy
        .word   dosrt_interrupt
        .ascii  DEVICE_NAME
#ifdef CDROM_DEVICE
        /* A CD-ROM driver's fields: reserved, drive letter (set by the
           CD-ROM extensions), number of units. */
        .word   0
        .byte   0
        .byte   1
#endif
        .globl  dosrt_request
dosrt_request:
        .word   0, 0

        .section .start, "ax"
dosrt_strategy:
        movw    %bx, %cs:dosrt_request
        movw    %es, %cs:dosrt_request+2
        lret

dosrt_interrupt:
        pushfl
        pushal
        pushw   %ds
        pushw   %es
        pushw   %fs
        pushw   %gs
        cld
        movw    %cs, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movw    %ss, caller_ss
        movl    %esp, caller_sp
        cli
        movw    %ax, %ss
        movl    $dosrt_stack_top, %esp
        sti
        xorl    %ebp, %ebp
        calll   dosrt_sys_request
        cli
        movw    caller_ss, %ss
        movl    caller_sp, %esp
        popw    %gs
        popw    %fs
        popw    %es
        popw    %ds
        popal
        popfl
        lret

        .data
caller_ss: .word 0
caller_sp: .long 0

        .section .sysstack, "aw", @nobits
        .balign 16
        .globl  dosrt_stack_bottom, dosrt_stack_top
dosrt_stack_bottom:
        .skip   DOSRT_SYS_STACK
dosrt_stack_top:
