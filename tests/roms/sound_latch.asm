; The latch/data protocol, 20 frames each step, tone channels at full volume unless said:
;   1. tone 0: latch 0x8E then data 0x0F: period 0x0FE (440.4 Hz);
;   2. tone 0: a latch alone, 0x82: period 0x0F2 (the high bits stay, 462.3 Hz);
;   3. tone 0: data 0x3F with bit 6 set (0x7F): period 0x3F2, bit 6 ignored (110.8 Hz);
;   4. tone 0 off; tone 1 at 0x0FE, latch of its attenuation 0xB0 then data 0x05:
;      attenuation 5 (-10 dB) from the data byte;
;   5. tone 1 off; noise latched with 0xE0 (periodic, rate 0x10) then data 0x05: white noise
;      at rate 0x20, as the data byte says (some games set their drums this way).
         include "common.inc"
         include "sound.inc"

script:  db 3, 0x8E, 0x0F, 0x90
         db 0x80 + 20
         db 1, 0x82
         db 0x80 + 20
         db 1, 0x7F
         db 0x80 + 20
         db 1, 0x9F
         db 4, 0xAE, 0x0F, 0xB0, 0x05
         db 0x80 + 20
         db 1, 0xBF
         db 3, 0xF0, 0xE0, 0x05
         db 0x80 + 20
         db 0
