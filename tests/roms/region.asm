; Region detection through port 0x3F, as programs do it, and the H counter that TH changes
; latch.
;
;   RESULT+1  port 0xDD bits 7-6 with both TH lines outputs driven high (0xF5 to 0x3F):
;             0xC0 on an export console
;   RESULT+2  the same driven low (0x55): 0x00 on an export console
;   RESULT+3  1 when both read back as written (an export console), 0 otherwise (Japanese)
;   RESULT+4  the H counter latched when both TH lines go low, early in a line
;   RESULT+5  the H counter latched when they go high again, 83 cycles later in that line
;   RESULT+6  port 0x7F a frame later: the latch still holds RESULT+5
;   RESULT+0  1 once everything is kept
;
; A console whose ports have neither the control latches nor the H counter reads 0xC0 twice
; (and so calls itself Japanese) and 0xFF for the H counter.

        include "common.inc"

IOCTRL  equ 0x3F
PORTDD  equ 0xDD
VCOUNT  equ 0x7E
HCOUNT  equ 0x7F

        org 0x0000
        di
        im 1
        jp start

        org 0x0066
        retn

start:  ld sp, 0xDFF0
        ld a, 0xF5            ; TR inputs; TH outputs, high
        out (IOCTRL), a
        in a, (PORTDD)
        and 0xC0
        ld (RESULT + 1), a
        ld b, a
        ld a, 0x55            ; TH outputs, low
        out (IOCTRL), a
        in a, (PORTDD)
        and 0xC0
        ld (RESULT + 2), a
        ld c, a
        ld a, 0xFF            ; every line an input again
        out (IOCTRL), a
        xor a
        ld (RESULT + 3), a
        ld a, b
        cp 0xC0
        jr nz, latch
        ld a, c
        or a
        jr nz, latch
        ld a, 1
        ld (RESULT + 3), a

; The two TH changes come 83 cycles apart, from the start of one OUT to the next, early in
; the line after a change of the V counter.
latch:  in a, (VCOUNT)
        ld e, a
newline:
        in a, (VCOUNT)
        cp e
        jr z, newline
        ld a, 0x55
        out (IOCTRL), a       ; 11 cycles: both TH pins fall
        in a, (HCOUNT)        ; 11
        ld (RESULT + 4), a    ; 13
        ld b, 3               ; 7 + 13 + 13 + 8
        djnz $
        ld a, 0xFF            ; 7
        out (IOCTRL), a       ; both rise again
        in a, (HCOUNT)
        ld (RESULT + 5), a

        ld hl, 0x1000         ; a frame and more: 4096 x 26 cycles
wait:   dec hl
        ld a, h
        or l
        jr nz, wait
        in a, (HCOUNT)
        ld (RESULT + 6), a
        ld a, 1
        ld (RESULT), a
done:   jr done
