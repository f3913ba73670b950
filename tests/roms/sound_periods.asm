; Periods 0 and 1 hold the tone output high: the attenuation alone sets the level, which is
; how programs play samples. Tone 0 at period 1, then period 0: attenuation 0 for 5 frames,
; 8 for 5 frames, 15 for 5 frames. Then period 2 (55.9 kHz, above anything audible) for 5
; frames at attenuation 0, and period 0x0FE for 10 frames to show the tone is back.
         include "common.inc"
         include "sound.inc"

HELD     macro
         db 1, 0x90
         db 0x80 + 5
         db 1, 0x98
         db 0x80 + 5
         db 1, 0x9F
         db 0x80 + 5
         endm

script:  db 2, 0x81, 0x00
         HELD
         db 2, 0x80, 0x00
         HELD
         db 3, 0x82, 0x00, 0x90
         db 0x80 + 5
         db 2, 0x8E, 0x0F
         db 0x80 + 10
         db 0
