; The cartridge running when another is dropped. It shows a picture (display on, colour RAM
; entry 0 = colour 0x3F, so every pixel is that colour) and counts: RESULT+0 = 0xAA,
; RESULT+1 counts up for ever.
         include "common.inc"
         org 0
         jp start

         org 0x100
start:   di
         ld a, 0xAA
         ld (RESULT), a
         VDPREG 1, 0x40          ; display on
         xor a
         out (VDPCTRL), a
         ld a, 0xC0              ; colour RAM write, entry 0
         out (VDPCTRL), a
         ld a, 0x3F
         out (VDPDATA), a
         ld hl, RESULT+1
count:   inc (hl)
         jr count
