; Tone 0 at period 0x0FE (440.4 Hz) through every attenuation, 0 (loudest) to 15 (off), 20
; frames each: the level falls 2 dB a step and is silent at 15.
         include "common.inc"
         include "sound.inc"

script:  db 2, 0x8E, 0x0F
ATT      defl 0
         rept 16
         db 1, 0x90 + ATT
         db 0x80 + 20
ATT      defl ATT + 1
         endm
         db 0
