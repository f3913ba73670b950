; smsemu demo cartridge
;
; A 32 KB cartridge that shows what the emulator does: a title and status bar that stay
; put at the top, a landscape in six bands that scroll at six speeds beneath it (one line
; interrupt per band sets the horizontal scroll), a fixed help bar at the bottom, six orbs
; that bounce around and a 16 x 16 player moved with the joypad. Button 1 (Z) gives the
; player the next colour, button 2 (X) the next shape; the status bar shows the player's
; position in hexadecimal, its shape number and a swatch of its colour.
;
; With the emulator's sound on (--sound) it also plays a short tune in a loop, and each
; button has its sound (music.inc); the picture is the same with sound on or off.
;
; The frame interrupt drives the main loop: the loop sleeps in HALT, and after the frame
; handler has raised FrameFlag it updates the video chip during the vertical blank and
; then moves everything for the next frame.
;
; Screen layout (name table rows of 8 lines):
;   rows  0- 2  lines   0- 23  title, status line, rule        never scrolled
;   rows  3-20  lines  24-167  six playfield bands of 3 rows    scrolled per band
;   rows 21-23  lines 168-191  rule and help text               never scrolled
;
; Build: pasmo --alocal demo.asm demo.sms
;
; Copyright (c) the smsemu authors. Licensed under the MIT licence (see LICENSE at the
; top of the repository).

        include "hardware.inc"

; ---------------------------------------------------------------------------------------
; Work RAM (0xC000-0xDFFF). The stack grows down from 0xDFF0; 0xFFFC-0xFFFF (mirrored at
; 0xDFFC-0xDFFF) are the paging registers, so nothing of ours lives up there.
; ---------------------------------------------------------------------------------------
STACK_TOP       equ 0xDFF0
RAM_START       equ 0xC000

RamNext         defl RAM_START
VAR     macro name, size
name    equ RamNext
RamNext         defl RamNext + size
        endm

BANDS           equ 6           ; scrolling bands of the playfield
LINE_IRQS       equ 8           ; line interrupts a frame: after lines 23, 47, ..., 191
BAND_LINES      equ 24          ; the line counter runs out every 24 lines
ORB_COUNT       equ 6
SPRITES         equ ORB_COUNT + 4

        VAR FrameFlag, 1        ; set by the frame interrupt, cleared by the main loop
        VAR BandPtr, 2          ; next BandScroll entry for the line interrupt
        VAR BandScroll, LINE_IRQS ; register 8 after each line interrupt
        VAR BandPos, 2 * BANDS  ; band positions in 1/256 pixel
        VAR PadHeld, 1          ; joypad bits, 1 = held (inverted from the port)
        VAR PadPressed, 1       ; held now but not in the previous frame
        VAR PlayerX, 1
        VAR PlayerY, 1
        VAR PlayerColour, 1     ; index into PlayerColours
        VAR PlayerShape, 1      ; 0 .. PLAYER_SHAPES - 1
        VAR Orbs, 4 * ORB_COUNT ; x, y, dx, dy
        VAR SatY, SPRITES + 1   ; copy of the sprite table, written during the blank
        VAR SatXT, 2 * SPRITES
        VAR TileColourA, 1      ; colours used by EmitRow
        VAR TileColourB, 1
        VAR TileColourBg, 1
        ; The sound's (music.inc)
        VAR StepTimer, 1        ; frames left in the tune's current step
        VAR StepPtr, 2          ; the tune's next step; 0 before the first
        VAR MelodyAge, 1        ; frames since the channel's note began, + 1; 0: silent
        VAR BassAge, 1
        VAR DrumAge, 1
        VAR DrumLoudest, 1      ; the current drum's envelope
        VAR DrumFade, 1
        VAR EffectPtr, 2        ; the next frame of a button's sound; 0: none playing
RAM_SIZE        equ RamNext - RAM_START

ORB_X           equ 0
ORB_Y           equ 1
ORB_DX          equ 2
ORB_DY          equ 3
ORB_SIZE        equ 4

; The playfield spans lines 24-167. A sprite's first line is its Y + 1.
PLAYER_SPEED    equ 2
PLAYER_X_MIN    equ 10          ; x 0-8 are painted over by the left-column blank
PLAYER_X_MAX    equ 240
PLAYER_Y_MIN    equ 24
PLAYER_Y_MAX    equ 150
PLAYER_START_X  equ 120
PLAYER_START_Y  equ 88
ORB_X_MIN       equ 9
ORB_X_MAX       equ 247
ORB_Y_MIN       equ 23
ORB_Y_MAX       equ 159

; Where the status line's live fields sit in the name table.
STATUS_ROW      equ 1
STATUS_COL      equ 2
STATUS_X        equ VRAM_WRITE | NAME_TABLE + STATUS_ROW * 64 + (STATUS_COL + 2) * 2
STATUS_Y        equ VRAM_WRITE | NAME_TABLE + STATUS_ROW * 64 + (STATUS_COL + 7) * 2
STATUS_SHAPE    equ VRAM_WRITE | NAME_TABLE + STATUS_ROW * 64 + (STATUS_COL + 17) * 2
SAT_Y_WRITE     equ VRAM_WRITE | SPRITE_TABLE
SAT_XT_WRITE    equ VRAM_WRITE | SPRITE_TABLE + 0x80

; =======================================================================================
; Reset: the CPU starts here with interrupts disabled.
; =======================================================================================
        org 0x0000
Reset:
        di
        im 1                    ; maskable interrupts call 0x0038
        ld sp, STACK_TOP
        jp Start

; ---------------------------------------------------------------------------------------
; 0x0038: the VDP's interrupt. Both sources share the one request line, and the status
; byte tells them apart: bit 7 is set for the frame interrupt, clear for a line interrupt.
; Reading it also acknowledges the request, which otherwise stays raised.
;
; The line path is short because it must finish within one line (228 cycles): the line
; interrupt is raised when a line ends, and the next line is drawn with whatever register
; 8 holds when that line ends in turn.
; ---------------------------------------------------------------------------------------
        org 0x0038
Interrupt:
        push af
        in a, (VDP_STATUS)
        or a
        jp m, FrameInterrupt
        push hl                 ; a line interrupt: the next band's scroll
        ld hl, (BandPtr)
        ld a, (hl)
        inc hl
        ld (BandPtr), hl
        out (VDP_CTRL), a
        ld a, VDP_REG + 8
        out (VDP_CTRL), a
        pop hl
        pop af
        ei
        reti

        if $ > 0x0066
        .ERROR the interrupt handler runs into the NMI vector
        endif

; 0x0066: the pause button's NMI; this machine has none, so it only returns.
        org 0x0066
Nmi:
        retn

; The frame interrupt comes at the start of the vertical blank. Lines 0-23 (the title
; bar) are drawn unscrolled, and the line interrupts start again from the first band.
FrameInterrupt:
        xor a
        out (VDP_CTRL), a
        ld a, VDP_REG + 8
        out (VDP_CTRL), a
        push hl
        ld hl, BandScroll
        ld (BandPtr), hl
        pop hl
        ld a, 1
        ld (FrameFlag), a
        pop af
        ei
        reti

; =======================================================================================
; Start-up
; =======================================================================================
Start:
        ; The sound chip wakes up with its tone generators running: set all four channels
        ; to full attenuation (latch bytes 1cc1 1111).
        ld hl, PsgSilence
        ld b, 4
        ld c, PSG_PORT
        otir

        ; Work RAM keeps its contents across a cartridge swap, so clear our variables.
        ld hl, RAM_START
        ld de, RAM_START + 1
        ld bc, RAM_SIZE - 1
        ld (hl), 0
        ldir

        ; A status read resets the control port's byte pairing, whatever state it was in.
        in a, (VDP_STATUS)
        ld hl, VdpRegisters
        ld b, VdpRegistersEnd - VdpRegisters
        ld c, VDP_CTRL
        otir

        call ClearScreenTables
        call LoadPalette
        call LoadBackgroundTiles
        call LoadFont
        call LoadSpriteTiles
        call DrawScreen
        call InitObjects
        call BuildSprites
        call UpdateVdp

        ; Turn on the display and the interrupts at the start of a vertical blank, so the
        ; first frame shown already has its line interrupts at the right lines (the line
        ; counter is reloaded from register 10 on every blank line). The frame bit has
        ; been set since the first frame of the loading, so it is read once to clear it;
        ; then it comes back at the next blank. The status reads here also leave no
        ; interrupt pending.
        in a, (VDP_STATUS)
_waitBlank:
        in a, (VDP_STATUS)
        or a
        jp p, _waitBlank
        ld a, R0_LEFT_BLANK | R0_LINE_IRQ | R0_MODE4
        out (VDP_CTRL), a
        ld a, VDP_REG + 0
        out (VDP_CTRL), a
        ld a, R1_DISPLAY | R1_FRAME_IRQ
        out (VDP_CTRL), a
        ld a, VDP_REG + 1
        out (VDP_CTRL), a
        ei

; =======================================================================================
; Main loop: one pass per frame.
; =======================================================================================
MainLoop:
        halt                    ; line interrupts wake it too; only the frame counts
        ld a, (FrameFlag)
        or a
        jr z, MainLoop
        xor a
        ld (FrameFlag), a

        ; The interrupt handler reads the status port, which would break a control byte
        ; pair written here in two halves, so no interrupt may come in between. None is
        ; due during the blank anyway; this only makes it certain.
        di
        call UpdateVdp
        ei

        call ReadJoypad
        call MovePlayer
        call MoveOrbs
        call AdvanceScroll
        call BuildSprites
        call UpdateSound
        jr MainLoop

; ---------------------------------------------------------------------------------------
; UpdateVdp: the player's colour, the sprite table and the status line's numbers.
; ---------------------------------------------------------------------------------------
UpdateVdp:
        ld hl, CRAM_WRITE | PLAYER_CRAM
        call SetVdpAddress
        ld a, (PlayerColour)
        ld e, a
        ld d, 0
        ld hl, PlayerColours
        add hl, de
        ld a, (hl)
        out (VDP_DATA), a

        ld hl, SAT_Y_WRITE
        call SetVdpAddress
        ld hl, SatY
        ld b, SPRITES + 1
        ld c, VDP_DATA
        otir
        ld hl, SAT_XT_WRITE
        call SetVdpAddress
        ld hl, SatXT
        ld b, 2 * SPRITES
        otir

        ld hl, STATUS_X
        call SetVdpAddress
        ld a, (PlayerX)
        call PrintHex
        ld hl, STATUS_Y
        call SetVdpAddress
        ld a, (PlayerY)
        call PrintHex
        ld hl, STATUS_SHAPE
        call SetVdpAddress
        ld a, (PlayerShape)
        inc a                   ; shapes are numbered from 1 on screen
        jp PrintDigit

; ---------------------------------------------------------------------------------------
; ReadJoypad: PadHeld = keys held (1 = held), PadPressed = keys that went down since the
; previous frame, so that one press of a button steps once however long it is held.
; ---------------------------------------------------------------------------------------
ReadJoypad:
        in a, (JOYPAD_PORT)
        cpl                     ; the port is active low
        and 0x3F                ; bits 6-7 belong to the second joypad
        ld b, a
        ld a, (PadHeld)
        cpl
        and b
        ld (PadPressed), a
        ld a, b
        ld (PadHeld), a
        ret

; ---------------------------------------------------------------------------------------
; MovePlayer: arrows move, button 1 steps the colour, button 2 the shape.
; ---------------------------------------------------------------------------------------
MovePlayer:
        ld a, (PadHeld)
        ld c, a
        ld hl, PlayerX
        bit PAD_LEFT, c
        jr z, _notLeft
        ld a, (hl)
        sub PLAYER_SPEED
        cp PLAYER_X_MIN
        jr nc, _left
        ld a, PLAYER_X_MIN
_left:
        ld (hl), a
_notLeft:
        bit PAD_RIGHT, c
        jr z, _notRight
        ld a, (hl)
        add a, PLAYER_SPEED
        cp PLAYER_X_MAX + 1
        jr c, _right
        ld a, PLAYER_X_MAX
_right:
        ld (hl), a
_notRight:
        ld hl, PlayerY
        bit PAD_UP, c
        jr z, _notUp
        ld a, (hl)
        sub PLAYER_SPEED
        cp PLAYER_Y_MIN
        jr nc, _up
        ld a, PLAYER_Y_MIN
_up:
        ld (hl), a
_notUp:
        bit PAD_DOWN, c
        jr z, _notDown
        ld a, (hl)
        add a, PLAYER_SPEED
        cp PLAYER_Y_MAX + 1
        jr c, _down
        ld a, PLAYER_Y_MAX
_down:
        ld (hl), a
_notDown:
        ld a, (PadPressed)
        ld c, a
        bit PAD_BUTTON1, c
        jr z, _notButton1
        ld a, (PlayerColour)
        inc a
        and PLAYER_COLOURS - 1
        ld (PlayerColour), a
_notButton1:
        bit PAD_BUTTON2, c
        ret z
        ld a, (PlayerShape)
        inc a
        cp PLAYER_SHAPES
        jr c, _shape
        xor a
_shape:
        ld (PlayerShape), a
        ret

; ---------------------------------------------------------------------------------------
; MoveOrbs: each orb moves by its speed and turns back at the playfield's edges: a step
; that would leave the range is taken the other way instead, with the speed negated.
; ---------------------------------------------------------------------------------------
MoveOrbs:
        ld ix, Orbs
        ld b, ORB_COUNT
_orb:
        ld a, (ix + ORB_X)
        add a, (ix + ORB_DX)
        cp ORB_X_MIN
        jr c, _bounceX
        cp ORB_X_MAX + 1
        jr c, _xDone
_bounceX:
        ld a, (ix + ORB_DX)
        neg
        ld (ix + ORB_DX), a
        add a, (ix + ORB_X)
_xDone:
        ld (ix + ORB_X), a

        ld a, (ix + ORB_Y)
        add a, (ix + ORB_DY)
        cp ORB_Y_MIN
        jr c, _bounceY
        cp ORB_Y_MAX + 1
        jr c, _yDone
_bounceY:
        ld a, (ix + ORB_DY)
        neg
        ld (ix + ORB_DY), a
        add a, (ix + ORB_Y)
_yDone:
        ld (ix + ORB_Y), a

        ld de, ORB_SIZE
        add ix, de
        djnz _orb
        ret

; ---------------------------------------------------------------------------------------
; AdvanceScroll: every band moves left by its own speed. Register 8 counts to the right,
; so a band's scroll value is its position negated.
; ---------------------------------------------------------------------------------------
AdvanceScroll:
        ld hl, BandSpeeds
        ld de, BandPos
        ld ix, BandScroll
        ld b, BANDS
_band:
        push bc
        ld c, (hl)
        inc hl
        ld b, (hl)
        inc hl                  ; BC = speed
        push hl
        ex de, hl               ; HL -> position
        ld e, (hl)
        inc hl
        ld d, (hl)              ; DE = position
        ex de, hl
        add hl, bc
        ex de, hl               ; DE = new position, HL -> its high byte
        ld (hl), d
        dec hl
        ld (hl), e
        inc hl
        inc hl
        ld a, d
        neg
        ld (ix + 0), a
        inc ix
        ex de, hl               ; DE -> next position
        pop hl
        pop bc
        djnz _band
        ret

; Band speeds in 1/256 pixel a frame, far to near: 1/4, 1/2, 3/4, 1, 3/2 and 2 pixels.
BandSpeeds:
        dw 64, 128, 192, 256, 384, 512

; ---------------------------------------------------------------------------------------
; BuildSprites: the sprite table copy in RAM. Where sprites overlap the later entry is
; drawn on top, so the orbs come first and the player last.
; ---------------------------------------------------------------------------------------
BuildSprites:
        ld hl, SatY
        ld de, SatXT
        ld ix, Orbs
        ld b, ORB_COUNT
_orb:
        ld a, (ix + ORB_Y)
        ld (hl), a
        inc hl
        ld a, (ix + ORB_X)
        ld (de), a
        inc de
        ld a, b
        and 1                   ; red and gold orbs by turns
        add a, SPR_ORB_RED
        ld (de), a
        inc de
        push de
        ld de, ORB_SIZE
        add ix, de
        pop de
        djnz _orb

        ld a, (PlayerShape)     ; four tiles a shape
        add a, a
        add a, a
        ld c, a
        ld a, (PlayerY)
        ld (hl), a              ; top left, top right
        inc hl
        ld (hl), a
        inc hl
        add a, 8
        ld (hl), a              ; bottom left, bottom right
        inc hl
        ld (hl), a
        inc hl
        ld (hl), SPRITE_END
        ex de, hl
        ld a, (PlayerX)
        ld b, a
        add a, 8
        ld (hl), b
        inc hl
        ld (hl), c
        inc hl
        inc c
        ld (hl), a
        inc hl
        ld (hl), c
        inc hl
        inc c
        ld (hl), b
        inc hl
        ld (hl), c
        inc hl
        inc c
        ld (hl), a
        inc hl
        ld (hl), c
        ret

; ---------------------------------------------------------------------------------------
; InitObjects: the player in the middle, orbs at their starting places, first band next.
; ---------------------------------------------------------------------------------------
InitObjects:
        ld a, PLAYER_START_X
        ld (PlayerX), a
        ld a, PLAYER_START_Y
        ld (PlayerY), a
        ld hl, OrbStart
        ld de, Orbs
        ld bc, ORB_COUNT * ORB_SIZE
        ldir
        ld hl, BandScroll
        ld (BandPtr), hl
        ret

OrbStart:
        db 40, 40, 1, 1
        db 200, 60, -1, 1
        db 90, 130, 2, -1
        db 160, 100, -1, -2
        db 60, 90, 2, 1
        db 230, 150, -2, -1

; =======================================================================================
; Video RAM set-up
; =======================================================================================

; SetVdpAddress: HL = address with its access code in bits 14-15 (VRAM_WRITE or
; CRAM_WRITE). The low byte goes first.
SetVdpAddress:
        ld a, l
        out (VDP_CTRL), a
        ld a, h
        out (VDP_CTRL), a
        ret

; ClearScreenTables: the name table and the sprite table (0x3800-0x3FFF) to zero, so every
; entry the program does not write shows tile 0. Video RAM holds garbage at power-on on
; the console, and a cartridge must not rely on what the previous one left; the tiles the
; screen uses are all loaded below, so the rest of video RAM may keep what it holds.
ClearScreenTables:
        ld hl, VRAM_WRITE | NAME_TABLE
        call SetVdpAddress
        xor a
        ld c, VDP_DATA
        ld d, (0x4000 - NAME_TABLE) / 256
_run:
        ld b, 0                 ; 256 bytes
_byte:
        out (c), a
        djnz _byte
        dec d
        jr nz, _run
        ret

LoadPalette:
        ld hl, CRAM_WRITE | 0
        call SetVdpAddress
        ld hl, Palette
        ld b, PaletteEnd - Palette
        ld c, VDP_DATA
        otir
        ret

; EmitRow: one pattern row as the VDP stores it, four bit planes, plane 0 first.
; D = pixels of the first layer, E = pixels of the second layer (drawn over the first);
; a pixel in neither takes the background colour. The three colours are in
; TileColourA, TileColourB and TileColourBg. Keeps BC and HL.
EmitRow:
        push bc
        push hl
        ld a, e
        cpl
        and d
        ld h, a                 ; first layer, where the second does not cover it
        ld a, d
        or e
        cpl
        ld l, a                 ; background
        ld a, (TileColourA)
        ld b, a
        ld a, (TileColourB)
        ld c, a
        ld a, (TileColourBg)
        ld d, a
        call PlaneByte
        call PlaneByte
        call PlaneByte
        call PlaneByte
        pop hl
        pop bc
        ret

; PlaneByte: plane n of a row holds bit n of each pixel's colour. Bit 0 of B, C and D
; says whether the layer's colour has this bit; the three are shifted for the next plane.
PlaneByte:
        xor a
        srl b
        jr nc, _noA
        or h
_noA:
        srl c
        jr nc, _noB
        or e
_noB:
        srl d
        jr nc, _noBackground
        or l
_noBackground:
        out (VDP_DATA), a
        ret

; EmitMonoTile: HL = 8 one-colour rows; HL ends past them. Keeps BC.
EmitMonoTile:
        push bc
        ld b, 8
_row:
        ld d, (hl)
        ld e, 0
        call EmitRow
        inc hl
        djnz _row
        pop bc
        ret

; EmitShapeQuarter: one 8 x 8 quarter of a player shape. HL = the body byte of its first
; row; rows are 4 bytes apart (dw body, dw shine), the shine 2 bytes after the body.
; Keeps BC, DE and HL.
EmitShapeQuarter:
        push bc
        push de
        push hl
        ld b, 8
_row:
        ld d, (hl)
        inc hl
        inc hl
        ld e, (hl)
        inc hl
        inc hl
        call EmitRow
        djnz _row
        pop hl
        pop de
        pop bc
        ret

LoadBackgroundTiles:
        ld hl, VRAM_WRITE | 0
        call SetVdpAddress
        xor a
        ld (TileColourB), a
        ld hl, BgTiles
        ld b, BG_TILE_COUNT
_tile:
        ld a, (hl)
        ld (TileColourA), a
        inc hl
        ld a, (hl)
        ld (TileColourBg), a
        inc hl
        ld e, (hl)
        inc hl
        ld d, (hl)
        inc hl
        push hl
        ex de, hl
        call EmitMonoTile
        pop hl
        djnz _tile
        ret

; LoadFont: the glyphs are colour 1 (C_TEXT) on colour 0 (C_BAR), so bit plane 0 is the
; glyph itself and planes 1-3 stay empty; writing them directly keeps start-up short.
LoadFont:
        ld hl, VRAM_WRITE | FONT_FIRST * 32
        call SetVdpAddress
        ld hl, Font
        ld de, FONT_GLYPHS * 8
        ld c, VDP_DATA
_row:
        outi                    ; plane 0 from the glyph, HL + 1
        xor a
        out (c), a
        out (c), a
        out (c), a
        dec de
        ld a, d
        or e
        jr nz, _row
        ret

; LoadSpriteTiles: the player shapes cut into quarters, then the two orbs.
LoadSpriteTiles:
        ld hl, VRAM_WRITE | SPRITE_TILES
        call SetVdpAddress
        ld a, S_PLAYER
        ld (TileColourA), a
        ld a, S_SHINE
        ld (TileColourB), a
        xor a
        ld (TileColourBg), a    ; colour 0: transparent
        ld hl, PlayerShapes
        ld de, 8 * 4            ; eight rows of dw body, dw shine
        ld b, PLAYER_SHAPES
_shape:
        inc hl                  ; the left half is the high byte
        call EmitShapeQuarter
        dec hl
        call EmitShapeQuarter
        add hl, de
        inc hl
        call EmitShapeQuarter
        dec hl
        call EmitShapeQuarter
        add hl, de
        djnz _shape

        ld a, S_ORB_RED
        ld (TileColourA), a
        ld a, S_ORB_SHINE
        ld (TileColourB), a
        ld hl, Orb
        call EmitOrb
        ld a, S_ORB_GOLD
        ld (TileColourA), a
        ld hl, Orb
EmitOrb:
        ld b, 8
_row:
        ld d, (hl)
        inc hl
        ld e, (hl)
        inc hl
        call EmitRow
        djnz _row
        ret

; ---------------------------------------------------------------------------------------
; DrawScreen: texts, rules and the playfield into the name table. Entries left alone stay
; tile 0 (all black) from ClearScreenTables.
; ---------------------------------------------------------------------------------------
DrawScreen:
        ld hl, ScreenTexts
_text:
        ld a, (hl)
        cp 0xFF
        jr z, _rules
        call PrintText
        jr _text
_rules:
        ld hl, VRAM_WRITE | NAME_TABLE + 2 * 64
        call DrawRule
        ld hl, VRAM_WRITE | NAME_TABLE + 21 * 64
        call DrawRule

        ld hl, VRAM_WRITE | NAME_TABLE + PLAYFIELD_ROW * 64
        call SetVdpAddress      ; the rows follow each other in the name table
        ld hl, PlayfieldMap
        ld c, PLAYFIELD_ROWS
_row:
        push hl
        call EmitMapRun
        pop hl
        call EmitMapRun
        dec c
        jr nz, _row
        ret

; EmitMapRun: 16 name table entries from the tile numbers at HL (tiles 0-255, background
; palette, no flips); HL ends past them.
EmitMapRun:
        ld b, 16
_entry:
        ld a, (hl)
        out (VDP_DATA), a
        inc hl
        xor a
        out (VDP_DATA), a
        djnz _entry
        ret

; DrawRule: a row of 32 rule tiles at name table address HL.
DrawRule:
        call SetVdpAddress
        ld b, 32
_entry:
        ld a, T_RULE
        out (VDP_DATA), a
        xor a
        out (VDP_DATA), a
        djnz _entry
        ret

; PrintText: HL = a TEXT record: the name table write address, the attribute byte, the
; characters and a 0. The font sits at the tiles of the characters' codes. HL ends past
; the record.
PrintText:
        ld e, (hl)
        inc hl
        ld d, (hl)
        inc hl
        ex de, hl
        call SetVdpAddress
        ex de, hl
        ld c, (hl)
        inc hl
_char:
        ld a, (hl)
        inc hl
        or a
        ret z
        out (VDP_DATA), a
        ld a, c
        out (VDP_DATA), a
        jr _char

; PrintHex: A as two hexadecimal digits at the current name table address.
PrintHex:
        push af
        rrca
        rrca
        rrca
        rrca
        call PrintDigit
        pop af
; PrintDigit: the low four bits of A as one hexadecimal digit.
PrintDigit:
        and 0x0F
        add a, '0'
        cp '9' + 1
        jr c, _decimal
        add a, 'A' - '9' - 1
_decimal:
        out (VDP_DATA), a
        xor a                   ; attributes: background palette
        out (VDP_DATA), a
        ret

; =======================================================================================
; Data
; =======================================================================================

; Registers 0-10 as control byte pairs (value, then 0x80 + register). The display and
; the interrupts stay off until everything is loaded.
VdpRegisters:
        db R0_LEFT_BLANK | R0_MODE4, VDP_REG + 0
        db 0x00, VDP_REG + 1            ; display off, no frame interrupt
        db 0xFF, VDP_REG + 2            ; name table at 0x3800
        db 0xFF, VDP_REG + 3            ; not used in this mode
        db 0xFF, VDP_REG + 4            ; not used in this mode
        db 0xFF, VDP_REG + 5            ; sprite table at 0x3F00
        db 0xFF, VDP_REG + 6            ; sprite patterns from tile 256
        db 0xF0, VDP_REG + 7            ; border (left column) colour: colour RAM 16
        db 0x00, VDP_REG + 8            ; horizontal scroll
        db 0x00, VDP_REG + 9            ; vertical scroll
        db BAND_LINES - 1, VDP_REG + 10 ; line interrupt after every 24th line
VdpRegistersEnd:

; Latch bytes with volume 15 (silent) for sound channels 0-3.
PsgSilence:
        db 0x9F, 0xBF, 0xDF, 0xFF

TEXT    macro col, row, attr
        dw VRAM_WRITE | NAME_TABLE + (row) * 64 + (col) * 2
        db attr
        endm

ScreenTexts:
        TEXT 2, 0, ATTR_SPRITE_PAL      ; the title in yellow, through the sprite palette
        db "SEGA MASTER SYSTEM EMULATOR", 0
        TEXT STATUS_COL, STATUS_ROW, 0
        db "X:00 Y:00  SHAPE:1  COLOUR:", 0
        TEXT STATUS_COL + 27, STATUS_ROW, ATTR_SPRITE_PAL   ; shows colour RAM 18
        db T_SWATCH, T_SWATCH, 0
        TEXT 10, 22, 0
        db "ARROWS: MOVE", 0
        TEXT 6, 23, 0
        db "Z: COLOUR   X: SHAPE", 0
        db 0xFF

        include "font.inc"
        include "art.inc"
        ; After the data, so that the code before keeps its addresses (--debug-trap stops at
        ; 0x0522, which lies in the font).
        include "music.inc"

        if C_TEXT != 1 || C_BAR != 0
        .ERROR LoadFont writes the glyphs as colour 1 on colour 0
        endif

        if $ > 0x8000
        .ERROR the cartridge outgrew 32 KB
        endif
        ds 0x8000 - $, 0xFF
