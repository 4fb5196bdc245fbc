#!/usr/bin/env python3
"""mkexe.py program.elf program.exe

Writes the DOS EXE of a 32-bit program linked with pm32.ld (and -q, so its
relocations are kept): the load module is the image from offset 0, followed by
the list of its absolute 32-bit addresses, which the start-up turns into linear
ones. The MZ header asks DOS for exactly the memory of BSS, heap, stack and
the page after the stack."""
import struct
import sys

R_386_32 = 1
SHN_ABS = 0xFFF1
SHF_ALLOC = 2


def main(elf_path, exe_path):
    elf = open(elf_path, 'rb').read()
    if elf[:4] != b'\x7fELF' or elf[4] != 1:
        sys.exit(f'{elf_path}: not a 32-bit ELF file')
    shoff, = struct.unpack_from('<I', elf, 0x20)
    shentsize, shnum, shstrndx = struct.unpack_from('<HHH', elf, 0x2E)
    sections = []
    for i in range(shnum):
        sections.append(struct.unpack_from('<IIIIIIIIII', elf, shoff + i * shentsize))
    names = sections[shstrndx]

    def name(sh):
        off = names[4] + sh[0]
        return elf[off:elf.index(b'\0', off)].decode()

    symtab = next(s for s in sections if s[1] == 2)
    strtab = sections[symtab[6]]
    symbols = {}
    sym_shndx = []
    for k in range(symtab[5] // 16):
        st_name, value, size, info, other, shndx = struct.unpack_from('<IIIBBH', elf, symtab[4] + k * 16)
        sym_shndx.append(shndx)
        off = strtab[4] + st_name
        symbols[elf[off:elf.index(b'\0', off)].decode()] = value

    image_end = symbols['__image_end']
    image = bytearray(image_end)
    for sh in sections:
        sh_name, sh_type, flags, addr, offset, size = sh[:6]
        if flags & SHF_ALLOC and sh_type != 8 and addr < image_end:  # all but NOBITS
            image[addr:addr + size] = elf[offset:offset + size]

    fixups = []
    for sh in sections:
        if sh[1] != 9:  # SHT_REL
            continue
        target = sections[sh[7]]
        if not target[2] & SHF_ALLOC:
            continue
        for k in range(sh[5] // 8):
            r_offset, r_info = struct.unpack_from('<II', elf, sh[4] + k * 8)
            if r_info & 0xFF != R_386_32:
                continue
            if sym_shndx[r_info >> 8] == SHN_ABS:
                continue
            if r_offset >= image_end:
                sys.exit(f'{elf_path}: relocation at {r_offset:#x} outside the image')
            fixups.append(r_offset)
    fixups.sort()

    def patch(sym, value):
        struct.pack_into('<I', image, symbols[sym], value)

    patch('p_fixups_off', image_end)
    patch('p_fixups_n', len(fixups))
    patch('p_bss_start', symbols['__bss_start'])
    patch('p_bss_end', symbols['__bss_end'])
    patch('p_stack_top', symbols['__stack_top'])
    load = bytes(image) + b''.join(struct.pack('<I', f) for f in fixups)
    load += b'\0' * (-len(load) % 16)

    header_size = 32
    total = header_size + len(load)
    extra = max(0, (symbols['__memory_end'] - len(load) + 15) // 16)
    rm_sp = symbols['rm_stack_top']
    # The entry is the start-up's code, so that no code runs in the first page
    # (the start-up's data, written on every call).
    rm_ip = symbols['start_rm']
    header = struct.pack('<2sHHHHHHHHHHHHH', b'MZ', total % 512, (total + 511) // 512, 0,
                         header_size // 16, extra, extra, 0, rm_sp, 0, rm_ip, 0, header_size, 0)
    header += b'\0' * (header_size - len(header))
    open(exe_path, 'wb').write(header + load)


if __name__ == '__main__':
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
