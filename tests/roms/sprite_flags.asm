; The sprite overflow and collision flags, read back and drawn. Six sprite tables are shown
; one after another, each for one whole frame; the OR of every status read during that frame
; is kept at RESULT+1..6 and drawn as a row of eight tiles (bit 7 on the left; a block for 1,
; a dot for 0) on rows 16-21. The last table stays on screen.
;
;   table 0  no sprites                                  0x80
;   table 1  nine in a row on lines 40-47                0xC0  (overflow)
;   table 2  eight in a row                              0x80
;   table 3  two overlapping on lines 100-107            0xA0  (collision)
;   table 4  two side by side, touching                  0x80
;   table 5  tables 1 and 3 together                     0xE0
;
; The values are the hardware chip's; the specified chip sets neither flag and draws the
; ninth sprite of a line too. RESULT+0 is 1 once the last row is drawn.

        include "common.inc"

        org 0x0000
        di
        im 1
        jp start

        org 0x0066
        retn

start:  ld sp, 0xDFF0
        VDPREG 1, 0x00        ; display off while the memories are filled
        VDPREG 0, 0x06
        VDPREG 2, 0xFF        ; name table at 0x3800
        VDPREG 5, 0xFF        ; sprite attribute table at 0x3F00
        VDPREG 6, 0xFB        ; sprite patterns from tile 0
        VDPREG 7, 0x00
        VDPREG 8, 0x00
        VDPREG 9, 0x00

        xor a                 ; colour RAM
        out (VDPCTRL), a
        ld a, 0xC0
        out (VDPCTRL), a
        ld hl, colours
        ld b, 32
        call out_bytes

        ld de, 0x0000         ; VRAM 0x0000-0x3FFF cleared
        call vram_write
        xor a
        ld d, 64              ; 64 x 256 bytes
clear:  ld b, 0
clear_256:
        out (VDPDATA), a
        djnz clear_256
        dec d
        jr nz, clear

        ld de, 0x0020         ; tiles 1-4
        call vram_write
        ld hl, tiles
        ld b, 4 * 32
        call out_bytes

        ld hl, table0
        call sprites
        VDPREG 1, 0x40        ; display on, 8 x 8 sprites

        ld hl, tables
        ld ix, RESULT + 1
        ld iy, 0x3800 + 16 * 64 + 4 * 2   ; row 16, column 4
        ld b, 6
stage:  push bc
        push hl
        ld e, (hl)
        inc hl
        ld d, (hl)
        ex de, hl
        call sprites
        call frame_status
        ld (ix + 0), a
        inc ix
        call draw_bits
        ld de, 64
        add iy, de
        pop hl
        inc hl
        inc hl
        pop bc
        djnz stage

        ld a, 1
        ld (RESULT), a
done:   jr done

; A = the OR of every status read over one whole frame, from just after a frame flag to the
; next. Reading clears the flags, so each read's bits are gathered as they come.
frame_status:
        in a, (VDPCTRL)       ; to the end of the frame under way
        rlca
        jr nc, frame_status
        ld c, 0
gather: in a, (VDPCTRL)
        ld b, a
        or c
        ld c, a
        bit 7, b
        jr z, gather
        ld a, c
        ret

; The eight bits of A as tiles 2 (set) and 3 (clear) at name table address IY onwards.
draw_bits:
        ld c, a
        push iy
        pop de
        call vram_write
        ld b, 8
bit_loop:
        ld a, 3
        rl c
        jr nc, bit_out
        ld a, 2
bit_out:
        out (VDPDATA), a
        xor a
        out (VDPDATA), a
        djnz bit_loop
        ret

; The sprite table at HL: a count, then Y, X, tile per sprite; Y = 0xD0 is written after.
sprites:
        ld de, 0x3F00
        call vram_write
        ld b, (hl)
        inc hl
        push hl
        ld a, b
        or a
        jr z, sprites_end
ys:     ld a, (hl)
        out (VDPDATA), a
        inc hl
        inc hl
        inc hl
        djnz ys
sprites_end:
        ld a, 0xD0
        out (VDPDATA), a
        pop hl
        dec hl
        ld b, (hl)
        inc hl
        ld a, b
        or a
        ret z
        ld de, 0x3F80
        call vram_write
xs:     inc hl
        ld a, (hl)
        out (VDPDATA), a
        inc hl
        ld a, (hl)
        out (VDPDATA), a
        inc hl
        djnz xs
        ret

; VRAM write set-up at DE.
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
        db 0x10, 0x00, 0x3F, 0x15, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0
        db 0x00, 0x03, 0x0C, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0

; Tile 1: solid colour 1. Tile 2: a block of colour 2. Tile 3: a dot of colour 3. Tile 4:
; solid colour 2.
tiles:  rept 8
        db 0xFF, 0x00, 0x00, 0x00
        endm
        db 0x00, 0x00, 0x00, 0x00
        rept 6
        db 0x00, 0x7E, 0x00, 0x00
        endm
        db 0x00, 0x00, 0x00, 0x00
        db 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0
        db 0x18, 0x18, 0, 0, 0x18, 0x18, 0, 0
        db 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0
        rept 8
        db 0x00, 0xFF, 0x00, 0x00
        endm

tables: dw table0, table1, table2, table3, table4, table5

table0: db 0
table1: db 9
        db 39, 8, 1,  39, 32, 1,  39, 56, 1,  39, 80, 1,  39, 104, 1
        db 39, 128, 1,  39, 152, 1,  39, 176, 1,  39, 200, 1
table2: db 8
        db 39, 8, 1,  39, 32, 1,  39, 56, 1,  39, 80, 1,  39, 104, 1
        db 39, 128, 1,  39, 152, 1,  39, 176, 1
table3: db 2
        db 99, 100, 1,  99, 104, 4
table4: db 2
        db 99, 100, 1,  99, 108, 4
table5: db 11
        db 39, 8, 1,  39, 32, 1,  39, 56, 1,  39, 80, 1,  39, 104, 1
        db 39, 128, 1,  39, 152, 1,  39, 176, 1,  39, 200, 1
        db 99, 100, 1,  99, 104, 4
