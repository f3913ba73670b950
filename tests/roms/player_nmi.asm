; The pause button's NMI: the frame interrupt counts frames, and the NMI handler shows the
; count it finds as the backdrop colour (colour RAM entry 0), so the picture tells at which
; frame the NMI came. Without an NMI the backdrop stays colour 0, black.
;
;   RESULT+0      frame interrupts taken
;   RESULT+1      NMIs taken
        include "common.inc"

        org 0x0000
        di
        im 1
        jp start

        org 0x0038
irq:    push af
        in a, (VDPCTRL)          ; ends the request
        ld a, (RESULT)
        inc a
        ld (RESULT), a
        pop af
        ei
        reti

        org 0x0066
nmi:    push af
        xor a                    ; colour RAM address 0
        out (VDPCTRL), a
        ld a, 0xC0
        out (VDPCTRL), a
        ld a, (RESULT)
        and 0x3F
        out (VDPDATA), a
        ld a, (RESULT+1)
        inc a
        ld (RESULT+1), a
        pop af
        retn

start:  ld sp, 0xDFF0
        xor a
        ld (RESULT), a
        ld (RESULT+1), a
        VDPREG 1, 0x60           ; display and frame interrupts on
        ei
loop:   halt
        jr loop
