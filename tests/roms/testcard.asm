; Test card for the video chip: every layer and trick of the picture in one still frame.
;
;   rows 0-3    grid                       lines   0-31   unscrolled
;   rows 4-7    colour bars 1-8            lines  32-63   scrolled right 12
;   rows 8-11   arrows, all four flips     lines  64-95   scrolled left 20
;   rows 12-15  pillars with the priority  lines  96-127  scrolled right 6
;               bit, checkers without;
;               eight balls cross them
;   rows 16-19  colour bars, palette 2     lines 128-159  scrolled right 24
;   rows 20-23  grid                       lines 160-191  scrolled right 131
;
; A line interrupt every 32 lines (register 10 = 31) sets the next band's horizontal scroll;
; the frame interrupt puts it back to 0 for the top band. Sprites: a ball on line 0, one
; clipped at the right edge, one running off the bottom, three overlapping squares (the later
; entry in front), and the eight balls that the pillars hide and the checkers do not.
; The left column is blanked in sprite colour 0. The picture is the same from the second
; frame on.

        include "common.inc"

        org 0x0000
        di
        im 1
        jp start

        org 0x0038
; Status bit 7 tells the frame interrupt from a line interrupt; reading it also ends the
; request. Kept short so the new scroll is in place before the next line is drawn.
irq:    push af
        push hl
        in a, (VDPCTRL)
        rlca
        jr c, frame_irq
        ld hl, (band_ptr)
        ld a, (hl)
        out (VDPCTRL), a
        ld a, 0x88
        out (VDPCTRL), a
        inc hl
        ld (band_ptr), hl
        pop hl
        pop af
        ei
        reti
frame_irq:
        VDPREG 8, 0
        ld hl, band_scroll
        ld (band_ptr), hl
        pop hl
        pop af
        ei
        reti

        org 0x0066
        retn

band_ptr equ RESULT + 0x10    ; next entry of band_scroll

start:  ld sp, 0xDFF0
        ld hl, band_scroll
        ld (band_ptr), hl

        VDPREG 1, 0x00        ; display off while the memories are filled
        VDPREG 0, 0x36        ; line interrupts, left column blanked
        VDPREG 2, 0xFF        ; name table at 0x3800
        VDPREG 5, 0xFF        ; sprite attribute table at 0x3F00
        VDPREG 6, 0xFB        ; sprite patterns from tile 0
        VDPREG 7, 0x00        ; left column: sprite colour 0
        VDPREG 8, 0x00
        VDPREG 9, 0x00
        VDPREG 10, 31         ; a line interrupt every 32 lines

; Colour RAM, all 32 entries.
        xor a
        out (VDPCTRL), a
        ld a, 0xC0
        out (VDPCTRL), a
        ld hl, colours
        ld de, 32
        call copy

; Tile 0 blank, tiles 1-8 solid in colours 1-8 (plane n is 0xFF where bit n of the colour
; is set).
        xor a
        out (VDPCTRL), a
        ld a, 0x40
        out (VDPCTRL), a
        ld b, 32
blank:  out (VDPDATA), a
        djnz blank
        ld c, 1
solid_tile:
        ld d, 8
solid_row:
        ld e, c
        ld b, 4
solid_plane:
        xor a
        srl e
        jr nc, solid_zero
        dec a
solid_zero:
        out (VDPDATA), a
        djnz solid_plane
        dec d
        jr nz, solid_row
        inc c
        ld a, c
        cp 9
        jr nz, solid_tile
; Tiles 9-17 follow at 0x0120.
        ld hl, patterns
        ld de, patterns_end - patterns
        call copy

; Name table: 28 rows of 32 entries.
        xor a
        out (VDPCTRL), a
        ld a, 0x40 + 0x38
        out (VDPCTRL), a
        ld hl, grid_row
        ld c, 4
        call rows
        ld hl, bars_row
        ld c, 4
        call rows
        ld hl, arrows_row
        ld c, 4
        call rows
        ld hl, pillars_row
        ld c, 4
        call rows
        ld hl, bars2_row
        ld c, 4
        call rows
        ld hl, grid_row
        ld c, 8
        call rows

; Sprite attribute table: Y values, then X and tile pairs from 0x3F80.
        xor a
        out (VDPCTRL), a
        ld a, 0x40 + 0x3F
        out (VDPCTRL), a
        ld hl, sprite_y
        ld de, sprite_y_end - sprite_y
        call copy
        ld a, 0x80
        out (VDPCTRL), a
        ld a, 0x40 + 0x3F
        out (VDPCTRL), a
        ld hl, sprite_xt
        ld de, sprite_xt_end - sprite_xt
        call copy

        VDPREG 1, 0xE0        ; display on, frame interrupts
        ei
idle:   halt
        jr idle

; Sends DE bytes from HL to the data port.
copy:   ld a, (hl)
        out (VDPDATA), a
        inc hl
        dec de
        ld a, d
        or e
        jr nz, copy
        ret

; Sends the 64-byte name-table row at HL, C times.
rows:   push hl
        ld de, 64
        call copy
        pop hl
        dec c
        jr nz, rows
        ret

; Horizontal scroll of the bands from line 32 on, one entry per line interrupt.
band_scroll:
        db 12, 256 - 20, 6, 24, 131, 0

; Background 0-15: black, white, yellow, cyan, green, magenta, red, blue, then greys, dark
; red, dark green, dark blue, orange, sky, pale yellow. Sprites 16-31: border grey, yellow,
; red, white, blue, green, magenta, cyan, light grey, the rest black.
colours:
        db 0x00, 0x3F, 0x0F, 0x3C, 0x0C, 0x33, 0x03, 0x30
        db 0x15, 0x2A, 0x01, 0x04, 0x10, 0x0B, 0x38, 0x2F
        db 0x15, 0x0F, 0x03, 0x3F, 0x30, 0x0C, 0x33, 0x3C
        db 0x2A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00

; Four plane bytes a pattern row, plane 0 first; each row's colours in the comment.
patterns:
; tile 9: grid
        db 0x00, 0x00, 0x00, 0xFF    ; 8 8 8 8 8 8 8 8
        db 0x00, 0x00, 0x00, 0x80    ; 8 0 0 0 0 0 0 0
        db 0x00, 0x00, 0x00, 0x80    ; 8 0 0 0 0 0 0 0
        db 0x00, 0x00, 0x00, 0x80    ; 8 0 0 0 0 0 0 0
        db 0x00, 0x00, 0x00, 0x80    ; 8 0 0 0 0 0 0 0
        db 0x00, 0x00, 0x00, 0x80    ; 8 0 0 0 0 0 0 0
        db 0x00, 0x00, 0x00, 0x80    ; 8 0 0 0 0 0 0 0
        db 0x00, 0x00, 0x00, 0x80    ; 8 0 0 0 0 0 0 0
; tile 10: checker
        db 0xF0, 0x00, 0x00, 0xF0    ; 9 9 9 9 0 0 0 0
        db 0xF0, 0x00, 0x00, 0xF0    ; 9 9 9 9 0 0 0 0
        db 0xF0, 0x00, 0x00, 0xF0    ; 9 9 9 9 0 0 0 0
        db 0xF0, 0x00, 0x00, 0xF0    ; 9 9 9 9 0 0 0 0
        db 0x0F, 0x00, 0x00, 0x0F    ; 0 0 0 0 9 9 9 9
        db 0x0F, 0x00, 0x00, 0x0F    ; 0 0 0 0 9 9 9 9
        db 0x0F, 0x00, 0x00, 0x0F    ; 0 0 0 0 9 9 9 9
        db 0x0F, 0x00, 0x00, 0x0F    ; 0 0 0 0 9 9 9 9
; tile 11: pillars (drawn with the priority bit)
        db 0x00, 0x66, 0x66, 0x66    ; 0 E E 0 0 E E 0
        db 0x00, 0x66, 0x66, 0x66    ; 0 E E 0 0 E E 0
        db 0x00, 0x66, 0x66, 0x66    ; 0 E E 0 0 E E 0
        db 0x00, 0x66, 0x66, 0x66    ; 0 E E 0 0 E E 0
        db 0x00, 0x66, 0x66, 0x66    ; 0 E E 0 0 E E 0
        db 0x00, 0x66, 0x66, 0x66    ; 0 E E 0 0 E E 0
        db 0x00, 0x66, 0x66, 0x66    ; 0 E E 0 0 E E 0
        db 0x00, 0x66, 0x66, 0x66    ; 0 E E 0 0 E E 0
; tile 12: arrow pointing right
        db 0x80, 0x00, 0xFF, 0xFF    ; D C C C C C C C
        db 0xC0, 0x00, 0xFF, 0xFF    ; D D C C C C C C
        db 0xF0, 0x00, 0xFF, 0xFF    ; D D D D C C C C
        db 0xFE, 0x00, 0xFF, 0xFF    ; D D D D D D D C
        db 0xFE, 0x00, 0xFF, 0xFF    ; D D D D D D D C
        db 0xF0, 0x00, 0xFF, 0xFF    ; D D D D C C C C
        db 0xC0, 0x00, 0xFF, 0xFF    ; D D C C C C C C
        db 0x80, 0x00, 0xFF, 0xFF    ; D C C C C C C C
; tile 13: unused
        db 0x00, 0x00, 0x00, 0x00    ; 0 0 0 0 0 0 0 0
        db 0x00, 0x00, 0x00, 0x00    ; 0 0 0 0 0 0 0 0
        db 0x00, 0x00, 0x00, 0x00    ; 0 0 0 0 0 0 0 0
        db 0x00, 0x00, 0x00, 0x00    ; 0 0 0 0 0 0 0 0
        db 0x00, 0x00, 0x00, 0x00    ; 0 0 0 0 0 0 0 0
        db 0x00, 0x00, 0x00, 0x00    ; 0 0 0 0 0 0 0 0
        db 0x00, 0x00, 0x00, 0x00    ; 0 0 0 0 0 0 0 0
        db 0x00, 0x00, 0x00, 0x00    ; 0 0 0 0 0 0 0 0
; tile 14: unused
        db 0x00, 0x00, 0x00, 0x00    ; 0 0 0 0 0 0 0 0
        db 0x00, 0x00, 0x00, 0x00    ; 0 0 0 0 0 0 0 0
        db 0x00, 0x00, 0x00, 0x00    ; 0 0 0 0 0 0 0 0
        db 0x00, 0x00, 0x00, 0x00    ; 0 0 0 0 0 0 0 0
        db 0x00, 0x00, 0x00, 0x00    ; 0 0 0 0 0 0 0 0
        db 0x00, 0x00, 0x00, 0x00    ; 0 0 0 0 0 0 0 0
        db 0x00, 0x00, 0x00, 0x00    ; 0 0 0 0 0 0 0 0
        db 0x00, 0x00, 0x00, 0x00    ; 0 0 0 0 0 0 0 0
; tile 15: unused
        db 0x00, 0x00, 0x00, 0x00    ; 0 0 0 0 0 0 0 0
        db 0x00, 0x00, 0x00, 0x00    ; 0 0 0 0 0 0 0 0
        db 0x00, 0x00, 0x00, 0x00    ; 0 0 0 0 0 0 0 0
        db 0x00, 0x00, 0x00, 0x00    ; 0 0 0 0 0 0 0 0
        db 0x00, 0x00, 0x00, 0x00    ; 0 0 0 0 0 0 0 0
        db 0x00, 0x00, 0x00, 0x00    ; 0 0 0 0 0 0 0 0
        db 0x00, 0x00, 0x00, 0x00    ; 0 0 0 0 0 0 0 0
        db 0x00, 0x00, 0x00, 0x00    ; 0 0 0 0 0 0 0 0
; tile 16: ball (sprite)
        db 0x00, 0x3C, 0x00, 0x00    ; 0 0 2 2 2 2 0 0
        db 0x3C, 0x72, 0x00, 0x00    ; 0 2 3 3 1 1 2 0
        db 0x7E, 0xE1, 0x00, 0x00    ; 2 3 3 1 1 1 1 2
        db 0x7E, 0xC1, 0x00, 0x00    ; 2 3 1 1 1 1 1 2
        db 0x7E, 0x81, 0x00, 0x00    ; 2 1 1 1 1 1 1 2
        db 0x7E, 0x81, 0x00, 0x00    ; 2 1 1 1 1 1 1 2
        db 0x3C, 0x42, 0x00, 0x00    ; 0 2 1 1 1 1 2 0
        db 0x00, 0x3C, 0x00, 0x00    ; 0 0 2 2 2 2 0 0
; tile 17: square (sprite)
        db 0x00, 0x00, 0xFF, 0x00    ; 4 4 4 4 4 4 4 4
        db 0x7E, 0x00, 0xFF, 0x00    ; 4 5 5 5 5 5 5 4
        db 0x7E, 0x00, 0xFF, 0x00    ; 4 5 5 5 5 5 5 4
        db 0x7E, 0x00, 0xFF, 0x00    ; 4 5 5 5 5 5 5 4
        db 0x7E, 0x00, 0xFF, 0x00    ; 4 5 5 5 5 5 5 4
        db 0x7E, 0x00, 0xFF, 0x00    ; 4 5 5 5 5 5 5 4
        db 0x7E, 0x00, 0xFF, 0x00    ; 4 5 5 5 5 5 5 4
        db 0x00, 0x00, 0xFF, 0x00    ; 4 4 4 4 4 4 4 4
patterns_end:

; Name-table rows: tile number, then attributes (bit 1 h-flip, 2 v-flip, 3 sprite palette,
; 4 priority).
grid_row:
        rept 32
        db 9, 0x00
        endm
bars_row:
        db 1, 0, 1, 0, 1, 0, 1, 0, 2, 0, 2, 0, 2, 0, 2, 0
        db 3, 0, 3, 0, 3, 0, 3, 0, 4, 0, 4, 0, 4, 0, 4, 0
        db 5, 0, 5, 0, 5, 0, 5, 0, 6, 0, 6, 0, 6, 0, 6, 0
        db 7, 0, 7, 0, 7, 0, 7, 0, 8, 0, 8, 0, 8, 0, 8, 0
arrows_row:
        rept 8
        db 12, 0x00, 12, 0x02, 12, 0x04, 12, 0x06
        endm
pillars_row:
        rept 16
        db 11, 0x10, 10, 0x00
        endm
bars2_row:
        db 8, 8, 8, 8, 8, 8, 8, 8, 7, 8, 7, 8, 7, 8, 7, 8
        db 6, 8, 6, 8, 6, 8, 6, 8, 5, 8, 5, 8, 5, 8, 5, 8
        db 4, 8, 4, 8, 4, 8, 4, 8, 3, 8, 3, 8, 3, 8, 3, 8
        db 2, 8, 2, 8, 2, 8, 2, 8, 1, 8, 1, 8, 1, 8, 1, 8

; Sprites: Y is the line before the first one drawn; 208 ends the table.
sprite_y:
        db 103, 103, 103, 103, 103, 103, 103, 103   ; balls over the pillar band
        db 255                                      ; lines 0-7
        db 40                                       ; clipped at the right edge
        db 185                                      ; lines 186-191 shown
        db 140, 143, 146                            ; overlapping squares
        db 208
sprite_y_end:
sprite_xt:
        db 20, 16, 48, 16, 76, 16, 104, 16, 132, 16, 160, 16, 188, 16, 216, 16
        db 124, 16
        db 252, 16
        db 60, 16
        db 100, 17, 104, 17, 108, 17
sprite_xt_end:
