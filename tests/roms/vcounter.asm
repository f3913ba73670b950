; Reads the V counter through whole frames and keeps every count it sees, for the table of
; each region's sequence. With the display off (the count runs regardless), from the first
; line whose count is 0:
;
;   0xC100..  320 counts in the 192-line mode (a whole frame of 262 or 313 lines, then the
;             next frame's first lines)
;   0xC300..  320 counts in the 224-line mode
;   RESULT+2  the count when the frame interrupt is taken, 192-line mode (0xC1)
;   RESULT+3  the same in the 224-line mode (0xE1)
;   RESULT+0  1 once everything is kept
;
; Each new count is kept as soon as a read shows it: the poll takes 27 cycles and keeping a
; count about 60, well inside a line of 228, so no line goes unseen. Consecutive lines never
; share a count, in any region or mode.

        include "common.inc"

VCOUNT  equ 0x7E
COUNTS  equ 320
irq_at  equ RESULT + 4        ; where the interrupt handler keeps the count it reads

        org 0x0000
        di
        im 1
        jp start

        org 0x0038
irq:    push af
        push hl
        in a, (VCOUNT)
        ld hl, (irq_at)
        ld (hl), a
        in a, (VDPCTRL)       ; ends the request
        pop hl
        pop af
        ret                   ; interrupts stay off: one frame interrupt is enough

        org 0x0066
        retn

start:  ld sp, 0xDFF0
        VDPREG 1, 0x00        ; display off, 192-line mode, no interrupts
        VDPREG 0, 0x06        ; mode 4 with M2: register 1 bit 4 picks 224 lines
        VDPREG 10, 0xFF
        ld hl, 0xC100
        call record
        ld hl, RESULT + 2
        ld b, 0x20            ; frame interrupt on, 192 lines
        call frame_irq

        VDPREG 1, 0x10        ; 224-line mode from the next frame on
        ld hl, 0xC300
        call record
        ld hl, RESULT + 3
        ld b, 0x30            ; frame interrupt on, 224 lines
        call frame_irq

        VDPREG 1, 0x00
        ld a, 1
        ld (RESULT), a
done:   jr done

; Keeps COUNTS counts at HL, starting at the top of a frame.
record: in a, (VCOUNT)        ; out of any count 0 first
        or a
        jr z, record
top:    in a, (VCOUNT)
        or a
        jr nz, top
        ld bc, COUNTS
        ld e, a
keep:   ld (hl), a
        inc hl
        dec bc
        ld a, b
        or c
        ret z
poll:   in a, (VCOUNT)
        cp e
        jr z, poll
        ld e, a
        jr keep

; Register 1 = B, then waits in HALT for the frame interrupt, whose handler keeps the count
; at HL; then register 1 back to B without the enable.
frame_irq:
        ld (irq_at), hl
        in a, (VDPCTRL)       ; nothing pending from before
        ld a, b
        out (VDPCTRL), a
        ld a, 0x81
        out (VDPCTRL), a
        ei
        halt
        di
        ld a, b
        and 0xDF
        out (VDPCTRL), a
        ld a, 0x81
        out (VDPCTRL), a
        ret
