; A game's frame in small, for the speed figures: the main loop waits for the frame interrupt
; by polling a flag in work RAM that the interrupt's handler sets (BIT 0,(HL) / JR Z, as
; games do), then scrolls the background a pixel, moves 16 sprites kept in a RAM table, does
; some work on a RAM buffer and writes the sprite table to the video chip. Most of the
; frame is spent in the poll.

        include "common.inc"

        org 0x0000
        di
        im 1
        jp start

        org 0x0038
; The frame interrupt: reading the status ends the request; the flag tells the main loop.
irq:    push af
        in a, (VDPCTRL)
        ld a, 1
        ld (frame_flag), a
        pop af
        ei
        reti

        org 0x0066
        retn

frame_flag equ RESULT + 0x20
scroll     equ RESULT + 0x21
objects    equ RESULT + 0x40    ; 16 sprites: y, x, dy, dx
buffer     equ RESULT + 0x100   ; 64 bytes the frame's work goes over

start:  ld sp, 0xDFF0
        VDPREG 1, 0x00          ; display off while the memories are filled
        VDPREG 0, 0x26          ; mode 4, left column blanked
        VDPREG 2, 0xFF          ; name table at 0x3800
        VDPREG 5, 0xFF          ; sprite attribute table at 0x3F00
        VDPREG 6, 0xFB          ; sprite patterns from tile 0
        VDPREG 7, 0x00
        VDPREG 8, 0x00
        VDPREG 9, 0x00
        VDPREG 10, 0xFF

; Colour RAM: 32 entries, each its index times 5.
        xor a
        out (VDPCTRL), a
        ld a, 0xC0
        out (VDPCTRL), a
        ld b, 32
        xor a
colour: out (VDPDATA), a
        add a, 5
        and 0x3F
        djnz colour

; Tiles 0-15: 512 bytes of a pattern made from the address.
        xor a
        out (VDPCTRL), a
        ld a, 0x40
        out (VDPCTRL), a
        ld hl, 0
tile:   ld a, l
        rrca
        xor h
        add a, l
        out (VDPDATA), a
        inc hl
        bit 1, h
        jr z, tile

; Name table: 28 rows of 32 entries, tile (row + column) & 15.
        xor a
        out (VDPCTRL), a
        ld a, 0x40 + 0x38
        out (VDPCTRL), a
        ld d, 28
name_row:
        ld b, 32
name:   ld a, b
        add a, d
        and 15
        out (VDPDATA), a
        xor a
        out (VDPDATA), a
        djnz name
        dec d
        jr nz, name_row

; The sprites' starting places and steps.
        ld hl, objects_start
        ld de, objects
        ld bc, 64
        ldir
        xor a
        ld (frame_flag), a
        ld (scroll), a

        VDPREG 1, 0xE0          ; display on, frame interrupts
        ei

main:   ld hl, frame_flag
wait:   bit 0, (hl)
        jr z, wait
        ld (hl), 0

; Scroll one pixel.
        ld a, (scroll)
        inc a
        ld (scroll), a
        out (VDPCTRL), a
        ld a, 0x88
        out (VDPCTRL), a

; Move the sprites.
        ld ix, objects
        ld de, 4
        ld b, 16
move:   ld a, (ix+0)
        add a, (ix+2)
        cp 176
        jr c, y_ok
        sub 176
y_ok:   ld (ix+0), a
        ld a, (ix+1)
        add a, (ix+3)
        ld (ix+1), a
        add ix, de
        djnz move

; The frame's work: four passes of a running mix over the buffer.
        ld c, 4
work:   ld hl, buffer
        ld b, 64
        ld a, c
mix:    add a, (hl)
        rlca
        xor b
        ld (hl), a
        inc hl
        djnz mix
        dec c
        jr nz, work

; The sprite table: 16 Y values and the end mark, then X and tile pairs from 0x3F80.
        xor a
        out (VDPCTRL), a
        ld a, 0x40 + 0x3F
        out (VDPCTRL), a
        ld hl, objects
        ld b, 16
sat_y:  ld a, (hl)
        out (VDPDATA), a
        inc hl
        inc hl
        inc hl
        inc hl
        djnz sat_y
        ld a, 0xD0
        out (VDPDATA), a
        ld a, 0x80
        out (VDPCTRL), a
        ld a, 0x40 + 0x3F
        out (VDPCTRL), a
        ld hl, objects + 1
        ld b, 16
sat_x:  ld a, (hl)
        out (VDPDATA), a
        ld a, b
        out (VDPDATA), a
        inc hl
        inc hl
        inc hl
        inc hl
        djnz sat_x
        jp main

objects_start:
        db 10, 20, 1, 1,    30, 40, 2, 255,   50, 60, 3, 1,    70, 80, 1, 2
        db 90, 100, 2, 254, 110, 120, 3, 1,   130, 140, 1, 3,  150, 160, 2, 255
        db 12, 180, 3, 1,   32, 200, 1, 254,  52, 220, 2, 1,   72, 240, 3, 2
        db 92, 8, 1, 255,   112, 28, 2, 1,    132, 48, 3, 253, 152, 68, 1, 1
