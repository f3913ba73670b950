; The vertical scroll written in the middle of the display. Name table row r shows a solid
; tile of colour 1 + (r & 3) (colour RAM 1-4: red, green, blue, white), so the picture is
; bands of eight lines. A line interrupt at the end of line 95 sets register 9 to 16, and the
; frame interrupt sets it back to 0. The real chip latches the scroll at the frame's top, so
; its picture is the unscrolled bands all the way down; a chip that takes register 9 from the
; next line on shifts the lower half by two rows. RESULT+0 counts frames.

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
        rlca
        jr c, frame
        VDPREG 9, 16
        pop af
        ei
        reti
frame:  VDPREG 9, 0
        ld a, (RESULT)
        inc a
        ld (RESULT), a
        pop af
        ei
        reti

start:  ld sp, 0xDFF0
        xor a
        ld (RESULT), a
        VDPREG 1, 0x00
        VDPREG 0, 0x16             ; mode 4, line interrupts on
        VDPREG 2, 0x0E             ; name table at 0x3800
        VDPREG 7, 0x00
        VDPREG 9, 0
        VDPREG 10, 95              ; one line interrupt a frame, after line 95

        ld a, 0x00                 ; colour RAM 0-4: black, red, green, blue, white
        out (VDPCTRL), a
        ld a, 0xC0
        out (VDPCTRL), a
        ld hl, colours
        ld b, 5
cram:   ld a, (hl)
        out (VDPDATA), a
        inc hl
        djnz cram

        ld a, 0x20                 ; tiles 1-4 from 0x0020: solid colours 1-4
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
        cp 5
        jr nz, tiles

        ld a, 0x00                 ; name table: 28 rows of 32 entries
        out (VDPCTRL), a
        ld a, 0x78
        out (VDPCTRL), a
        ld d, 0                    ; row
nrow:   ld a, d
        and 3
        inc a
        ld e, a
        ld b, 32
ncol:   ld a, e
        out (VDPDATA), a
        xor a
        out (VDPDATA), a
        djnz ncol
        inc d
        ld a, d
        cp 28
        jr nz, nrow

        VDPREG 1, 0x60             ; display and frame interrupts on
        in a, (VDPCTRL)
        ei
wait:   halt
        jr wait

colours:
        db 0x00, 0x03, 0x0C, 0x30, 0x3F
