; The 224-line mode: 32 name table rows at 0x3700 (register 2 = 0xFF), one colour per row,
; scrolled up by 24 lines so that rows 3-30 fill the picture; each tile ends in a dark line.
; Sprites: entry 0 with Y = 0xD0 (a sprite like any other in this mode, on lines 209-216),
; entry 1 on lines 101-108, the rest below the picture. A chip without the mode draws 192
; lines from a 28-row table at 0x3800 and takes entry 0 for the end of the sprite table. The frame interrupt
; handler keeps the V counter it reads at RESULT+1 (0xE1) and counts frames at RESULT+0.

        include "common.inc"

        org 0x0000
        di
        im 1
        jp start

        org 0x0038
irq:    push af
        in a, (0x7E)
        ld (RESULT + 1), a
        in a, (VDPCTRL)
        ld a, (RESULT)
        inc a
        ld (RESULT), a
        pop af
        ei
        reti

        org 0x0066
        retn

start:  ld sp, 0xDFF0
        xor a
        ld (RESULT), a
        VDPREG 1, 0x00
        VDPREG 0, 0x06        ; mode 4 with M2
        VDPREG 2, 0xFF        ; name table at 0x3700 in this mode
        VDPREG 5, 0xFF        ; sprite attribute table at 0x3F00
        VDPREG 6, 0xFB        ; sprite patterns from tile 0
        VDPREG 7, 0x00
        VDPREG 8, 0x00
        VDPREG 9, 24

        xor a                 ; colour RAM: 32 colours
        out (VDPCTRL), a
        ld a, 0xC0
        out (VDPCTRL), a
        ld hl, colours
        ld b, 32
        call out_bytes

        ld de, 0x0000         ; VRAM cleared
        call vram_write
        xor a
        ld d, 64              ; 64 x 256 bytes
clear:  ld b, 0
clear_256:
        out (VDPDATA), a
        djnz clear_256
        dec d
        jr nz, clear

        ld de, 0x0020         ; tiles 1-16: colour 0-15, the last row colour 0
        call vram_write
        ld hl, planes
        ld c, 16
tile:   ld b, 7
row:    push hl
        push bc
        ld b, 4
        call out_bytes
        pop bc
        pop hl
        djnz row
        xor a
        ld b, 4
zeros:  out (VDPDATA), a
        djnz zeros
        ld de, 4
        add hl, de
        dec c
        jr nz, tile

        ld de, 0x3700         ; 32 rows: row r shows tile 1 + (r & 15), palette 2 from row 16
        call vram_write
        ld c, 0
name_row:
        ld b, 32
name:   ld a, c
        and 15
        inc a
        out (VDPDATA), a
        ld a, c
        and 16
        rrca
        out (VDPDATA), a
        djnz name
        inc c
        ld a, c
        cp 32
        jr nz, name_row

        ld de, 0x3F00         ; sprites: Y values, the others below the picture
        call vram_write
        ld hl, sprite_y
        ld b, 3
        call out_bytes
        ld a, 0xE0
        ld b, 61
below:  out (VDPDATA), a
        djnz below
        ld de, 0x3F80
        call vram_write
        ld hl, sprite_xt
        ld b, 6
        call out_bytes

        VDPREG 1, 0x70        ; display on, frame interrupts, M1: 224 lines
        in a, (VDPCTRL)
        ei
wait:   halt
        jr wait

vram_write:
        ld a, e
        out (VDPCTRL), a
        ld a, d
        or 0x40
        out (VDPCTRL), a
        ret

out_bytes:
        ld a, (hl)
        out (VDPDATA), a
        inc hl
        djnz out_bytes
        ret

colours:
        db 0x00, 0x01, 0x02, 0x03, 0x04, 0x08, 0x0C, 0x10, 0x20, 0x30, 0x05, 0x0A, 0x0F, 0x11, 0x22, 0x33
        db 0x15, 0x06, 0x09, 0x12, 0x18, 0x21, 0x24, 0x1A, 0x25, 0x29, 0x16, 0x19, 0x26, 0x2A, 0x3F, 0x3C

; Plane bytes of a row of colour c, c = 0..15.
planes: db 0x00, 0x00, 0x00, 0x00,  0xFF, 0x00, 0x00, 0x00,  0x00, 0xFF, 0x00, 0x00
        db 0xFF, 0xFF, 0x00, 0x00,  0x00, 0x00, 0xFF, 0x00,  0xFF, 0x00, 0xFF, 0x00
        db 0x00, 0xFF, 0xFF, 0x00,  0xFF, 0xFF, 0xFF, 0x00,  0x00, 0x00, 0x00, 0xFF
        db 0xFF, 0x00, 0x00, 0xFF,  0x00, 0xFF, 0x00, 0xFF,  0xFF, 0xFF, 0x00, 0xFF
        db 0x00, 0x00, 0xFF, 0xFF,  0xFF, 0x00, 0xFF, 0xFF,  0x00, 0xFF, 0xFF, 0xFF
        db 0xFF, 0xFF, 0xFF, 0xFF

sprite_y:
        db 0xD0, 100, 0xE0
sprite_xt:
        db 120, 16,  60, 12,  200, 16
