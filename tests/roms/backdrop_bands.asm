; Colour bands with the display off: a line interrupt every three lines writes the next of 64
; colours into colour RAM entry 16, the backdrop (register 7 = 0), and the frame interrupt
; starts again from colour 0. The hardware chip fills a line with the display off with the
; backdrop, so the picture is 64 bands of three lines, colours 0 to 63 from the top; the
; specified chip leaves such lines as they were, black. RESULT+0 counts frames.

        include "common.inc"

band    equ RESULT + 1        ; the colour in entry 16 now

        org 0x0000
        di
        im 1
        jp start

        org 0x0038
        jp irq

        org 0x0066
        retn

; Status bit 7 tells the frame interrupt from a line interrupt; the read ends either.
irq:    push af
        in a, (VDPCTRL)
        rlca
        jr c, frame
        ld a, 0x10
        out (VDPCTRL), a
        ld a, 0xC0
        out (VDPCTRL), a
        ld a, (band)
        inc a
        ld (band), a
        out (VDPDATA), a
        pop af
        ei
        reti
frame:  ld a, 0x10
        out (VDPCTRL), a
        ld a, 0xC0
        out (VDPCTRL), a
        xor a
        ld (band), a
        out (VDPDATA), a
        ld a, (RESULT)
        inc a
        ld (RESULT), a
        pop af
        ei
        reti

start:  ld sp, 0xDFF0
        xor a
        ld (RESULT), a
        ld (band), a
        VDPREG 1, 0x00
        VDPREG 0, 0x16        ; mode 4, line interrupts on
        VDPREG 7, 0x00        ; backdrop: colour RAM entry 16
        VDPREG 10, 2          ; a line interrupt every three lines
        VDPREG 1, 0x20        ; frame interrupts on, display off
        in a, (VDPCTRL)
        ei
wait:   halt
        jr wait
