; Each tone channel alone at full volume, at periods 0x3FF (109.3 Hz), 0x0FE (440.4 Hz),
; 0x047 (1,575.5 Hz) and 0x011 (6,580.0 Hz) at the NTSC clock: 30 frames each, 4 frames of
; silence between. Order: channel 0 at the four periods, then channel 1, then channel 2.
         include "common.inc"
         include "sound.inc"

TONE     macro channel, period
         db 3, 0x80 + channel * 0x20 + (period & 0x0F), period >> 4, 0x90 + channel * 0x20
         db 0x80 + 30
         db 1, 0x9F + channel * 0x20
         db 0x80 + 4
         endm

script:  TONE 0, 0x3FF
         TONE 0, 0x0FE
         TONE 0, 0x047
         TONE 0, 0x011
         TONE 1, 0x3FF
         TONE 1, 0x0FE
         TONE 1, 0x047
         TONE 1, 0x011
         TONE 2, 0x3FF
         TONE 2, 0x0FE
         TONE 2, 0x047
         TONE 2, 0x011
         db 0
