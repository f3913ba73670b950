; A cartridge on the Codemasters mapper: 64 KB, four pages, each tagged at page offsets
; 0x0300 (0xC0 + page), 0x1000 (0xA0 + page), 0x2000 (0xB0 + page) and 0x3FFF (0xD0 + page).
; It pages the way those cartridges do, with LD (0x8000),A among its stores (which is how
; the mapper is recognised), and carries the Codemasters header's checksum words.
;
;   RESULT+1  0x9000 at power-on: slot 2 shows page 0 (0xA0)
;   RESULT+2  0x9000 after 3 is written to 0x8000 (0xA3)
;   RESULT+3  0x5000 after 2 is written to 0x4000 (0xA2)
;   RESULT+4  0xA000 after 0x81 to 0x4000 (RAM over 0xA000-0xBFFF) and 0x5C to 0xA000 (0x5C)
;   RESULT+5  0x9000 meanwhile: the lower half of slot 2 stays ROM (0xA3)
;   RESULT+6  0xA000 after 0x01 to 0x4000: RAM off, ROM again (0xB3)
;   RESULT+7  0xBFFF after 0x80 to 0x4000: the RAM back with its bytes (0x5D written before)
;   RESULT+8  0x1000 while slot 0 shows page 1, from a routine in work RAM (0xA1)
;   RESULT+9  0x0300 meanwhile: slot 0 has no fixed first 1 KB (0xC1)
;   RESULT+0  1 once everything is kept

        include "common.inc"

        org 0x0000
        di
        im 1
        jp start

        org 0x0066
        retn

        org 0x0300
        db 0xC0

        org 0x0400
start:  ld sp, 0xDFF0
        ld a, (0x9000)
        ld (RESULT + 1), a
        ld a, 3
        ld (0x8000), a        ; slot 2: page 3
        ld a, (0x9000)
        ld (RESULT + 2), a
        ld a, 2
        ld (0x4000), a        ; slot 1: page 2
        ld a, (0x5000)
        ld (RESULT + 3), a
        ld a, 0x81
        ld (0x4000), a        ; slot 1: page 1, and the RAM
        ld a, 0x5C
        ld (0xA000), a
        ld a, 0x5D
        ld (0xBFFF), a
        ld a, (0xA000)
        ld (RESULT + 4), a
        ld a, (0x9000)
        ld (RESULT + 5), a
        ld a, 0x01
        ld (0x4000), a        ; RAM off
        ld a, (0xA000)
        ld (RESULT + 6), a
        ld a, 0x80
        ld (0x4000), a        ; RAM on again (slot 1: page 0)
        ld a, (0xBFFF)
        ld (RESULT + 7), a
        ld a, 0x01
        ld (0x4000), a

        ld hl, in_ram         ; slot 0 changes under the program: run that part from work RAM
        ld de, 0xC800
        ld bc, in_ram_end - in_ram
        ldir
        call 0xC800
        ld a, 1
        ld (RESULT), a
done:   jr done

in_ram: ld a, 1
        ld (0x0000), a        ; slot 0: page 1
        ld a, (0x1000)
        ld (RESULT + 8), a
        ld a, (0x0300)
        ld (RESULT + 9), a
        xor a
        ld (0x0000), a        ; slot 0: page 0 again
        ret
in_ram_end:

        org 0x1000
        db 0xA0
        org 0x2000
        db 0xB0
        org 0x3FFF
        db 0xD0

        org 0x4300
        db 0xC1
        org 0x5000
        db 0xA1
        org 0x6000
        db 0xB1
        org 0x7FE6            ; the Codemasters header: checksum and its complement
        dw 0x1234, 0x10000 - 0x1234
        org 0x7FFF
        db 0xD1

        org 0x8300
        db 0xC2
        org 0x9000
        db 0xA2
        org 0xA000
        db 0xB2
        org 0xBFFF
        db 0xD2

        org 0xC300
        db 0xC3
        org 0xD000
        db 0xA3
        org 0xE000
        db 0xB3
        org 0xFFFF
        db 0xD3
