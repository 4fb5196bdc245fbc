/* TIMER's interrupt handlers: each counts and chains to the vector it
   replaced. They run with any DS, so their cells are reached through CS. */
        .code16
        .text
        .globl  timer_hook08, timer_hook1c
timer_hook08:
        incw    %cs:timer_count08
        ljmpw   *%cs:timer_old08        /* the BIOS counts 46Ch and acknowledges */
timer_hook1c:
        pushfw
        lcallw  *%cs:timer_old1c
        incw    %cs:timer_count1c
        iretw

        .data
        .balign 4
        .globl  timer_old08, timer_old1c, timer_count08, timer_count1c
timer_old08:    .long 0
timer_old1c:    .long 0
timer_count08:  .word 0
timer_count1c:  .word 0
