#include "bus/mapper_choice.h"

#include <algorithm>

#include "bus/codemasters_mapper.h"

namespace sms {
namespace {

constexpr size_t kScannedBytes = 0x8000;
constexpr uint32_t kCodemastersChecksum = 0x7FE6;

int Count(std::span<const uint8_t> bytes, uint8_t b0, uint8_t b1, uint8_t b2) {
  int n = 0;
  for (size_t i = 0; i + 2 < bytes.size(); ++i) {
    if (bytes[i] == b0 && bytes[i + 1] == b1 && bytes[i + 2] == b2) ++n;
  }
  return n;
}

uint32_t Word(std::span<const uint8_t> file, size_t at) {
  return static_cast<uint32_t>(file[at] | file[at + 1] << 8);
}

}  // namespace

std::optional<MapperChoice> MapperChoiceNamed(const std::string& name) {
  if (name == "sega") return MapperChoice::kSega;
  if (name == "codemasters") return MapperChoice::kCodemasters;
  return std::nullopt;
}

bool HasCodemastersHeader(std::span<const uint8_t> file) {
  if (file.size() < kCodemastersChecksum + 4) return false;
  return Word(file, kCodemastersChecksum) + Word(file, kCodemastersChecksum + 2) == 0x10000;
}

MapperChoice DetectMapper(std::span<const uint8_t> file) {
  const std::span<const uint8_t> scanned = file.first(std::min(file.size(), kScannedBytes));
  // LD (0xFFFF),A is the documented count. The standard mapper's other registers count too
  // (our choice): a program that maps its cartridge RAM through 0xFFFC and then stores to it
  // with LD (0x8000),A would otherwise look like a Codemasters one, which has nothing there.
  int sega = 0;
  for (uint8_t reg = 0xFC; reg != 0; ++reg) sega += Count(scanned, 0x32, reg, 0xFF);
  const int codemasters = Count(scanned, 0x32, 0x00, 0x80);  // LD (0x8000),A
  if (sega != codemasters)
    return codemasters > sega ? MapperChoice::kCodemasters : MapperChoice::kSega;
  return HasCodemastersHeader(file) ? MapperChoice::kCodemasters : MapperChoice::kSega;
}

std::unique_ptr<Mapper> MakeMapper(bool hardware, MapperChoice choice,
                                   std::span<const uint8_t> file) {
  if (!hardware) return std::make_unique<SegaMapper>();
  if (choice == MapperChoice::kDetect) choice = DetectMapper(file);
  if (choice == MapperChoice::kCodemasters) return std::make_unique<CodemastersMapper>();
  return std::make_unique<HardwareSegaMapper>();
}

}  // namespace sms
