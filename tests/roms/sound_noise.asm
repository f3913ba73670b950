; The noise channel alone at full volume, 30 frames each setting:
;   periodic noise at the rates 0x10, 0x20, 0x40 and "tone 2" (tone 2 at period 0x0C, off);
;   white noise at the same four rates;
; then white noise at rate 0x10 restarted mid-stream, 10 frames apart: by a latch byte (0xE4
; again), then by a data byte (0x04; the noise register is still the latched one); then
; white noise clocked by tone 2 at period 2 (a shift every 64 cycles) for 127 frames, long
; enough to hear the sequence come round again after 57,337 shifts (1.03 s).
         include "common.inc"
         include "sound.inc"

script:  db 3, 0xCC, 0x00, 0xDF   ; tone 2: period 0x0C, attenuation 15
         db 1, 0xF0               ; noise attenuation 0
NOISE    defl 0
         rept 8
         db 1, 0xE0 + NOISE
         db 0x80 + 30
NOISE    defl NOISE + 1
         endm
         db 1, 0xE4
         db 0x80 + 10
         db 1, 0xE4               ; restart by a latch byte
         db 0x80 + 10
         db 1, 0x04               ; restart by a data byte (the noise register is latched)
         db 0x80 + 10
         db 4, 0xC2, 0x00, 0xDF, 0xE7
         db 0x80 + 127
         db 0
