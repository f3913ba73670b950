// Which cartridge hardware a cartridge file gets. The specified console knows one mapper
// (SegaMapper) and gives it to every cartridge. The real console's cartridges carry their own
// mapper, and a file does not say which: the hardware profile looks at the program (the
// documented heuristic, with the Codemasters header as a second opinion) unless the player
// names the mapper.
//
// Usage:
//   MapperChoice kind = DetectMapper(file);                         // kSega or kCodemasters
//   memory.SetMapper(MakeMapper(true, MapperChoice::kDetect, file));
//   memory.InsertCartridge(file);
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "bus/mapper.h"
#include "core/config.h"

namespace sms {

// "sega" or "codemasters" (the names the command line takes); nullopt for anything else.
std::optional<MapperChoice> MapperChoiceNamed(const std::string& name);

// The real console's mapper for a file. The program's own paging stores decide: in the first
// 32 KB, the count of LD (0xFFFF),A (bytes 32 FF FF; stores to 0xFFFC-0xFFFE count too)
// against the count of LD (0x8000),A (32 00 80); the larger picks the standard mapper or the
// Codemasters one. That rule is
// reported to have named every cartridge of its time correctly. Where the counts are equal
// (both 0, say, in a program that pages through HL), the Codemasters header decides.
MapperChoice DetectMapper(std::span<const uint8_t> file);

// Whether the file carries the Codemasters header: the checksum at 0x7FE6 and its complement
// at 0x7FE8, two little-endian words that add up to 0x10000. That this identifies their
// cartridges is an inference from the header's layout, not a documented test, which is why
// it only settles what the heuristic leaves open.
bool HasCodemastersHeader(std::span<const uint8_t> file);

// The cartridge hardware for a file: SegaMapper in the specified console, whatever `choice`
// says; in the hardware profile the chosen mapper, or the detected one for kDetect.
std::unique_ptr<Mapper> MakeMapper(bool hardware, MapperChoice choice,
                                   std::span<const uint8_t> file);

}  // namespace sms
