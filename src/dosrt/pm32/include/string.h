/* The kit's C library for DOS: memory blocks and strings. */
#pragma once
#include <stddef.h>
#ifdef __cplusplus
extern "C" {
#endif
void* memcpy(void* d, const void* s, size_t n);
void* memmove(void* d, const void* s, size_t n);
void* memset(void* d, int c, size_t n);
int memcmp(const void* a, const void* b, size_t n);
void* memchr(const void* s, int c, size_t n);
size_t strlen(const char* s);
size_t strnlen(const char* s, size_t n);
char* strcpy(char* d, const char* s);
char* strncpy(char* d, const char* s, size_t n);
char* strcat(char* d, const char* s);
char* strncat(char* d, const char* s, size_t n);
int strcmp(const char* a, const char* b);
int strncmp(const char* a, const char* b, size_t n);
int strcoll(const char* a, const char* b);
size_t strxfrm(char* d, const char* s, size_t n);
char* strchr(const char* s, int c);
char* strrchr(const char* s, int c);
size_t strspn(const char* s, const char* set);
size_t strcspn(const char* s, const char* set);
char* strpbrk(const char* s, const char* set);
char* strstr(const char* s, const char* sub);

/* Searching is the kit's busiest string work (the message catalogue is looked
   up line by line), and an emulated CPU pays for every store and every block:
   inline, four bytes a step, nothing stored in the loop. Two characters of
   the pattern filter the text, the first alone would stop at most words. */
typedef unsigned int __vx_word __attribute__((may_alias, aligned(1)));
static inline __attribute__((always_inline)) int __vx_same(const char* c, const char* sub) {
    unsigned long k = 0;
    while (sub[k] != 0 && c[k] == sub[k]) ++k;
    return sub[k] == 0;
}
static inline __attribute__((always_inline)) char* __vx_strstr(const char* s, const char* sub) {
    /* The pattern's characters are read again where needed: kept in registers
       they would be spilled to the stack, and a spill is a store. */
    const volatile unsigned char* const pv = (const volatile unsigned char*)sub;
    if (pv[0] == 0) return (char*)s;
    if (pv[1] == 0) return strchr(s, pv[0]);
    /* From the word that holds s, the bytes before s made 0xFF (no end
       there) and their candidates dropped. */
    const unsigned long lead = (unsigned long)s & 3;
    s -= lead;
    unsigned int before = lead ? ~0u >> (32 - 8 * lead) : 0;
    for (;; s += 4, before = 0) {
        if (before == 0) {
        /* Sixteen bytes a step while none ends the text or starts the first
           two characters of the pattern (up to 16 bytes past the end are
           read: all of the memory below 1 MB reads, there is no paging). In
           assembly, as the compiler would keep the words apart and spill. */
        {
            unsigned int w, t, h;
            __asm__(
                "1:\n\t"
                ".irp off, 0, 4, 8, 12\n\t"
                "mov \\off(%0), %1\n\t"
                "lea -0x1010101(%1), %2\n\t"
                "not %1\n\t"
                "and %1, %2\n\t"
                ".if \\off == 0\n\t"
                "mov %2, %3\n\t"
                ".else\n\t"
                "or %2, %3\n\t"
                ".endif\n\t"
                "not %1\n\t"
                "xor %4, %1\n\t"
                "mov \\off+1(%0), %2\n\t"
                "xor %5, %2\n\t"
                "or %2, %1\n\t"
                "lea -0x1010101(%1), %2\n\t"
                "not %1\n\t"
                "and %1, %2\n\t"
                "or %2, %3\n\t"
                ".endr\n\t"
                "add $16, %0\n\t"
                "test $0x80808080, %3\n\t"
                "jz 1b\n\t" /* one branch a step: one block of translated code */
                "sub $16, %0"
                : "+r"(s), "=&r"(w), "=&r"(t), "=&r"(h)
                : "r"(pv[0] * 0x01010101u), "r"(pv[1] * 0x01010101u)
                : "cc", "memory");
        }
        }
        /* One word: the lowest flagged byte of each mask is exact, those above
           it may be false, so a candidate is checked in full. */
        const unsigned int w = *(const __vx_word*)s | before;
        const unsigned int x = (w ^ (pv[0] * 0x01010101u)) |
                               (*(const __vx_word*)(s + 1) ^ (pv[1] * 0x01010101u));
        const unsigned int zero = (w - 0x01010101u) & ~w & 0x80808080u;
        unsigned int cand = (x - 0x01010101u) & ~x & 0x80808080u & ~before;
        if (zero) cand &= (zero & (0u - zero)) - 1u;
        for (; cand; cand &= cand - 1u) {
            const char* c = s + (__builtin_ctz(cand) >> 3);
            if (__vx_same(c, sub)) return (char*)c;
        }
        if (zero) return 0;
    }
}
#ifndef VX_LIBC_SOURCE
extern inline __attribute__((gnu_inline, always_inline)) char* strstr(const char* s,
                                                                     const char* sub) {
    return __vx_strstr(s, sub);
}
#endif

char* strtok(char* s, const char* delim);
char* strerror(int e);
#ifdef __cplusplus
}
#endif
