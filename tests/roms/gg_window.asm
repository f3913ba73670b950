; A Game Gear's colour RAM and window. Colour RAM is filled through its byte latch:
; entries 1-4 as byte pairs (red, green, blue, white), entry 5 from a latch filled at 0x20
; and stored by a write to 0x0B much later (0x088F: red 15, green 8, blue 8), and entries 31
; and 0 by one run of four bytes from 0x3E that wraps past 0x3F (entry 0 = 0x0444, grey: the
; whole background). Tiles 1-5 are solid colours 1-5. The 160 x 144 window is tile columns
; 6-25 and rows 3-20: tiles 1-4 mark its four corners, tile 5 sits in its middle and just
; outside each corner, where nothing of it may show. RESULT+0 counts frames; RESULT+1 is
; port 0x00 (START, region) as each frame interrupt reads it.

        include "common.inc"

        org 0x0000
        di
        im 1
        jp start

        org 0x0038
        jp irq

        org 0x0066
        retn

irq:    push af
        in a, (VDPCTRL)
        in a, (0x00)
        ld (RESULT + 1), a
        ld a, (RESULT)
        inc a
        ld (RESULT), a
        pop af
        ei
        reti

; Name table entry (row, column) := tile.
NAME    macro row, column, tile
        ld hl, 0x7800 + (row * 32 + column) * 2
        ld a, l
        out (VDPCTRL), a
        ld a, h
        out (VDPCTRL), a
        ld a, tile
        out (VDPDATA), a
        endm

; Colour RAM address := address (code 3).
CRAMAT  macro address
        ld a, address
        out (VDPCTRL), a
        ld a, 0xC0
        out (VDPCTRL), a
        endm

start:  ld sp, 0xDFF0
        xor a
        ld (RESULT), a
        VDPREG 1, 0x00
        VDPREG 0, 0x06             ; mode 4
        VDPREG 2, 0x0E             ; name table at 0x3800
        VDPREG 7, 0x00

        CRAMAT 0x02                ; entries 1-4, two bytes each
        ld hl, pairs
        ld b, 8
cram:   ld a, (hl)
        out (VDPDATA), a
        inc hl
        djnz cram
        CRAMAT 0x20                ; the latch alone: entry 16 stays as it is
        ld a, 0x8F
        out (VDPDATA), a
        CRAMAT 0x0B                ; an odd address far away stores the latch with it
        ld a, 0x08
        out (VDPDATA), a
        CRAMAT 0x3E                ; entry 31, then on past 0x3F to entry 0
        ld hl, wrap
        ld b, 4
cwrap:  ld a, (hl)
        out (VDPDATA), a
        inc hl
        djnz cwrap

        ld a, 0x00                 ; tile 0 cleared
        out (VDPCTRL), a
        ld a, 0x40
        out (VDPCTRL), a
        ld b, 32
clear0: xor a
        out (VDPDATA), a
        djnz clear0
        ld a, 0x00                 ; 0x3800-0x3FFF cleared: the name and sprite tables
        out (VDPCTRL), a
        ld a, 0x78
        out (VDPCTRL), a
        ld bc, 0x0800
clear:  xor a
        out (VDPDATA), a
        dec bc
        ld a, b
        or c
        jr nz, clear
        VDPREG 5, 0x7E             ; sprite table at 0x3F00: none, the list ends at once
        ld a, 0x00
        out (VDPCTRL), a
        ld a, 0x7F
        out (VDPCTRL), a
        ld a, 0xD0
        out (VDPDATA), a

        ld a, 0x20                 ; tiles 1-5 from 0x0020: solid colours 1-5
        out (VDPCTRL), a
        ld a, 0x40
        out (VDPCTRL), a
        ld c, 1
tiles:  ld b, 8
trow:   ld a, c                    ; the four bit planes of colour c
        and 1
        neg
        out (VDPDATA), a
        ld a, c
        srl a
        and 1
        neg
        out (VDPDATA), a
        ld a, c
        srl a
        srl a
        and 1
        neg
        out (VDPDATA), a
        xor a
        out (VDPDATA), a
        djnz trow
        inc c
        ld a, c
        cp 6
        jr nz, tiles

        NAME 3, 6, 1               ; the window's corners
        NAME 3, 25, 2
        NAME 20, 6, 3
        NAME 20, 25, 4
        NAME 11, 15, 5             ; its middle
        NAME 2, 6, 5               ; just outside each corner
        NAME 3, 5, 5
        NAME 2, 25, 5
        NAME 3, 26, 5
        NAME 21, 6, 5
        NAME 20, 5, 5
        NAME 21, 25, 5
        NAME 20, 26, 5

        VDPREG 1, 0x60             ; display and frame interrupts on
        in a, (VDPCTRL)
        ei
wait:   halt
        jr wait

pairs:  db 0x0F, 0x00, 0xF0, 0x00, 0x00, 0x0F, 0xFF, 0x0F
wrap:   db 0x12, 0x03, 0x44, 0x04
