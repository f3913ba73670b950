// ConsoleCore::SaveState and ConsoleCore::LoadState: the format of core/save_state.h. This file
// only frames the sections (header, tags, sizes, checksums, versions); each section's fields are
// its unit's Visit, one function that both writes and reads them, so the two cannot drift.
#include "core/save_state.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "core/console.h"
#include "core/crc32.h"
#include "core/state_io.h"

namespace sms {
namespace {

using state_io::Loading;
using state_io::Reader;
using state_io::Saving;
using state_io::Writer;

constexpr uint16_t kHardwareFlag = 1;
// Saved by a Game Gear (always with kHardwareFlag).
constexpr uint16_t kGameGearFlag = 2;

using Tag = std::array<char, 4>;
constexpr Tag kCpuTag{'C', 'P', 'U', ' '};
constexpr Tag kMemTag{'M', 'E', 'M', ' '};
constexpr Tag kCartTag{'C', 'A', 'R', 'T'};
constexpr Tag kVdpTag{'V', 'D', 'P', ' '};
constexpr Tag kPortTag{'P', 'O', 'R', 'T'};
constexpr Tag kIoTag{'I', 'O', ' ', ' '};
constexpr Tag kLoopTag{'L', 'O', 'O', 'P'};
constexpr Tag kSoundTag{'S', 'N', 'D', ' '};
constexpr Tag kFmTag{'F', 'M', ' ', ' '};
// And the port latches', the sound generator's and the FM unit's.
constexpr size_t kSectionCount = 6;
// The first version, the one that added the hardware profile's port latches, and the one
// that added the hardware profile's hidden CPU state.
constexpr uint16_t kFirstVersion = 1;
constexpr uint16_t kPortLatchesVersion = 2;
constexpr uint16_t kHiddenCpuVersion = 3;

// Everything a state holds: gathered from the machine to be written, or parsed and checked
// before any of it reaches the machine.
struct Contents {
  Z80State cpu;
  MemoryState memory;
  MapperState mapper;
  VdpState vdp;
  PortsState ports;
  LoopState loop;
  SoundState sound;
  FmUnitState fm;
  // The parts only some states have: the hardware profile's hidden CPU state and port
  // latches (each from its version on), and the sound generator.
  bool hiddenCpu = false;
  bool hasLatches = false;
  bool hasSound = false;
  bool hasFm = false;
};

// What a state must fit to load: the machine's profile and cartridge, and the sizes of its
// chip's picture and its mapper's RAM.
struct Fit {
  bool hardware = false;
  bool gameGear = false;
  uint32_t cartridgeCrc = 0;
  uint32_t cartridgeSize = 0;
  size_t frameSize = 0;
  size_t cartridgeRam = 0;
  Region region = Region::kNtsc;  // the machine's settings, to name one a state differs in
  std::string mapperKind;
};

const char* RegionName(Region region) {
  switch (region) {
    case Region::kNtsc: return "ntsc";
    case Region::kPal: return "pal";
    case Region::kJapan: return "japan";
  }
  return "?";
}

// The mapper as --mapper names it (the hardware profile's own standard mapper is "sega").
std::string MapperName(const std::string& kind) { return kind == "sega-hardware" ? "sega" : kind; }

// A state of the hardware profile saved with another --region or --mapper would be refused
// as malformed or impossible further on; the sections' first fields, read ahead, name the
// setting instead. Empty when neither differs (or the body cannot tell).
std::string SettingThatDiffers(std::span<const uint8_t> body, const Fit& fit) {
  Reader r(body);
  while (r.ok() && r.Left() >= 8) {
    Tag tag{};
    for (char& c : tag) c = static_cast<char>(r.U8());
    Reader payload(r.Span(r.U32()));
    if (!r.ok()) break;
    Loading io(payload);
    if (tag == kVdpTag) {
      VdpModel model;
      io.Bool(model.hardware);
      io.Enum(model.region, Region::kJapan);
      if (payload.ok() && model.region != fit.region) {
        return std::string("it was saved with --region ") + RegionName(model.region) +
               ", and this run is " + RegionName(fit.region);
      }
    } else if (tag == kCartTag) {
      std::string kind;
      io.ShortString(kind);
      if (payload.ok() && kind != fit.mapperKind) {
        return "it was saved with the " + MapperName(kind) + " mapper, and this run has the " +
               MapperName(fit.mapperKind) + " one (--mapper)";
      }
    }
  }
  return {};
}

// A section: tag and size first, the size filled in once the payload is written.
template <class Body>
void Section(Saving& io, const Tag& tag, Body&& body) {
  Writer& w = io.writer();
  for (char c : tag) w.U8(static_cast<uint8_t>(c));
  const size_t sizeAt = w.Size();
  w.U32(0);
  body(io);
  w.PutU32At(sizeAt, static_cast<uint32_t>(w.Size() - sizeAt - 4));
}

// Reading: the payload is read on its own and must be exactly what the visitor takes.
template <class Body>
void Section(Loading& io, const Tag& tag, Body&& body) {
  Reader& r = io.reader();
  for (char c : tag) {
    if (r.U8() != static_cast<uint8_t>(c)) r.Fail();
  }
  const uint32_t size = r.U32();
  Reader payload(r.Span(size));
  if (!r.ok()) return;
  Loading section(payload);
  body(section);
  if (!payload.ok() || payload.Left() != 0) r.Fail();
}

// The body, written and read by this one walk: the sections in order, each its unit's visitor.
template <class Io>
void VisitBody(Io& io, Contents& c, const Fit& fit) {
  Section(io, kCpuTag, [&](Io& s) { Visit(s, c.cpu, c.hiddenCpu); });
  Section(io, kMemTag, [&](Io& s) { Visit(s, c.memory); });
  Section(io, kCartTag, [&](Io& s) { Visit(s, c.mapper, fit.cartridgeRam); });
  Section(io, kVdpTag, [&](Io& s) { Visit(s, c.vdp, fit.frameSize, fit.gameGear); });
  Section(io, kPortTag, [&](Io& s) { VisitJoypad(s, c.ports); });
  if (c.hasLatches) Section(io, kIoTag, [&](Io& s) { VisitLatches(s, c.ports); });
  Section(io, kLoopTag, [&](Io& s) { Visit(s, c.loop); });
  if (c.hasSound) Section(io, kSoundTag, [&](Io& s) { Visit(s, c.sound); });
  if (c.hasFm) Section(io, kFmTag, [&](Io& s) { Visit(s, c.fm); });
}

// Whether the body's sections include `tag`, found by walking their sizes (a malformed body
// fails in the walk that reads it).
bool HasSection(std::span<const uint8_t> body, const Tag& tag) {
  Reader r(body);
  while (r.ok() && r.Left() >= 8) {
    Tag seen;
    for (char& c : seen) c = static_cast<char>(r.U8());
    const uint32_t size = r.U32();
    r.Span(size);
    if (r.ok() && seen == tag) return true;
  }
  return false;
}

std::vector<uint8_t> Encode(Contents& c, const Fit& fit) {
  Writer w(192 * 1024);  // a little more than a state, so the bytes are never moved
  for (char letter : kStateMagic) w.U8(static_cast<uint8_t>(letter));
  w.U16(fit.hardware ? kHiddenCpuVersion : kFirstVersion);
  w.U16(static_cast<uint16_t>((fit.hardware ? kHardwareFlag : 0) |
                              (fit.gameGear ? kGameGearFlag : 0)));
  w.U32(fit.cartridgeCrc);
  w.U32(fit.cartridgeSize);
  w.U32(0);  // body size
  w.U32(0);  // body CRC
  w.U32(static_cast<uint32_t>(kSectionCount + (c.hasLatches ? 1 : 0) + (c.hasSound ? 1 : 0) +
                              (c.hasFm ? 1 : 0)));
  Saving io(w);
  VisitBody(io, c, fit);

  std::vector<uint8_t>& bytes = w.Data();
  const std::span<const uint8_t> body(bytes.data() + kStateHeaderSize,
                                      bytes.size() - kStateHeaderSize);
  w.PutU32At(20, static_cast<uint32_t>(body.size()));
  w.PutU32At(24, Crc32(body));
  return std::move(bytes);
}

// Fills `c` from a state that fits, or returns false with the reason in `error`.
bool Decode(std::span<const uint8_t> bytes, const Fit& fit, Contents& c, std::string& error) {
  auto refuse = [&error](const std::string& why) {
    error = why;
    return false;
  };
  if (bytes.empty()) return refuse("the file is empty");
  if (bytes.size() < kStateHeaderSize ||
      !std::equal(std::begin(kStateMagic), std::end(kStateMagic), bytes.begin())) {
    const bool ourMagicCut =
        bytes.size() < kStateHeaderSize &&
        std::equal(bytes.begin(), bytes.begin() + std::min(bytes.size(), sizeof kStateMagic),
                   std::begin(kStateMagic));
    return refuse(ourMagicCut ? "the file is cut short"
                              : "it is not a save state of this emulator");
  }

  Reader header(bytes.subspan(sizeof kStateMagic, kStateHeaderSize - sizeof kStateMagic));
  const uint16_t version = header.U16();
  const uint16_t flags = header.U16();
  const uint32_t cartridgeCrc = header.U32();
  const uint32_t cartridgeSize = header.U32();
  const uint32_t bodySize = header.U32();
  const uint32_t bodyCrc = header.U32();
  const uint32_t sections = header.U32();

  // The header is outside the body's checksum: a value no build wrote may be damage as well.
  if (version > kStateVersion) {
    return refuse("it was written by a newer version of this emulator (state version " +
                  std::to_string(version) + "), or its header is damaged");
  }
  if (version < kFirstVersion) {
    return refuse("it has an unknown state version (" + std::to_string(version) + ")");
  }
  if ((flags & ~(kHardwareFlag | kGameGearFlag)) != 0) {
    return refuse("it is damaged (its header has flags no version wrote)");
  }
  const bool gameGear = (flags & kGameGearFlag) != 0;
  if (gameGear != fit.gameGear) {
    return refuse(gameGear ? "it was saved by a Game Gear, and this machine is a Master System"
                           : "it was saved by a Master System, and this machine is a Game Gear");
  }
  if (((flags & kHardwareFlag) != 0) != fit.hardware) {
    return refuse(fit.hardware ? "it was saved without the hardware profile"
                               : "it was saved with the hardware profile");
  }
  // The console as specified writes version 1 only; the later versions are the hardware
  // profile's.
  if (!fit.hardware && version != kFirstVersion) {
    return refuse("it is damaged (a state of the console as specified with version " +
                  std::to_string(version) + ", which only the hardware profile writes)");
  }
  if (cartridgeCrc != fit.cartridgeCrc || cartridgeSize != fit.cartridgeSize) {
    return refuse("it belongs to another cartridge");
  }
  const std::span<const uint8_t> body = bytes.subspan(kStateHeaderSize);
  if (body.size() < bodySize) return refuse("the file is cut short");
  if (body.size() > bodySize) return refuse("the file has bytes after the state's end");
  if (Crc32(body) != bodyCrc) return refuse("it is damaged (its checksum does not match)");
  if (std::string differs = SettingThatDiffers(body, fit); !differs.empty()) {
    return refuse(differs);
  }
  // The port latches are there from version 2 on, in the hardware profile's states.
  c.hasLatches = fit.hardware && version >= kPortLatchesVersion;
  // And the CPU's hidden state from version 3 on; a state saved before the CPU kept it
  // gives it the values of a reset (MEMPTR 0, nothing held or pending).
  c.hiddenCpu = fit.hardware && version >= kHiddenCpuVersion;
  const size_t required = kSectionCount + (c.hasLatches ? 1 : 0);
  // The sound is write-only to the program, so a state goes on with or without it: one taken
  // with sound off starts the generator afresh, one taken with sound on loads without it.
  // Likewise the FM unit: a state without it starts the unit afresh.
  c.hasSound = HasSection(body, kSoundTag);
  c.hasFm = fit.hardware && HasSection(body, kFmTag);
  if (sections != required + (c.hasSound ? 1 : 0) + (c.hasFm ? 1 : 0)) {
    return refuse("it is damaged (wrong number of sections)");
  }

  Reader r(body);
  Loading io(r);
  VisitBody(io, c, fit);
  if (!r.ok() || r.Left() != 0) return refuse("it is damaged (a section is malformed)");
  // The silicon's PC has 16 bits (only the specified profile's runs on past 0xFFFF).
  if (fit.hardware && c.cpu.pc > 0xFFFF) {
    char pc[16];
    std::snprintf(pc, sizeof pc, "0x%X", static_cast<unsigned>(c.cpu.pc));
    return refuse(std::string("it holds values the console could never have (PC ") + pc + ")");
  }
  return true;
}

// What the machine as it stands takes: its profile, its cartridge, its chip's picture and its
// mapper's RAM (the size of the state the caller already holds).
Fit FitOf(bool hardware, const Memory& memory, const Vdp& vdp, const MapperState& mapper) {
  return {hardware,
          vdp.Model().gameGear,
          Crc32(memory.mapper().File()),
          static_cast<uint32_t>(memory.mapper().File().size()),
          vdp.ConsoleFrame().size(),
          mapper.ram.size(),
          vdp.Model().region,
          mapper.kind};
}

}  // namespace

// ---- The machine's side: what a state is gathered from, and where a parsed one goes. ----

std::vector<uint8_t> ConsoleCore::SaveState() const {
  Contents c;
  c.cpu = CpuState();
  c.hiddenCpu = config_.hardware;
  c.memory.window = memory_.WindowContents();
  c.memory.systemRam = memory_.WorkRamContents();
  c.memory.slot2TakesWrites = memory_.Slot2TakesWrites;
  c.mapper = memory_.mapper().State();
  c.vdp = vdp_.State();
  c.ports = {ports_.JoypadPort, ports_.Latches(), ports_.Joypad2, ports_.ResetHeld};
  c.hasLatches = config_.hardware;
  c.loop = clock_.loop;
  c.hasSound = sound_.has_value();
  if (sound_) c.sound = sound_->State();
  c.hasFm = fm_.has_value();
  if (fm_) c.fm = fm_->State();
  return Encode(c, FitOf(config_.hardware, memory_, vdp_, c.mapper));
}

bool ConsoleCore::LoadState(std::span<const uint8_t> bytes, std::string& error) {
  auto refuse = [&error](const std::string& why) {
    error = why;
    return false;
  };
  const MapperState current = memory_.mapper().State();
  Contents c;
  if (!Decode(bytes, FitOf(config_.hardware, memory_, vdp_, current), c, error)) return false;

  // The chip and the mapper check what they are given and change nothing when they refuse;
  // the rest was checked while parsing.
  const VdpState vdpBefore = vdp_.State();
  if (!vdp_.SetState(c.vdp)) return refuse("it holds values the console could never have");
  Memory& memory = memory_;
  const bool slot2TakesWritesBefore = memory.Slot2TakesWrites;
  // The mapper says whether slot 2 takes writes (the real console's mappers only while RAM
  // is there); a state that says otherwise could not have been saved.
  if (!memory.mapper().SetState(memory, c.mapper) ||
      (config_.hardware && memory.Slot2TakesWrites != c.memory.slot2TakesWrites)) {
    memory.mapper().SetState(memory, current);
    memory.Slot2TakesWrites = slot2TakesWritesBefore;
    vdp_.SetState(vdpBefore);
    return refuse("it holds values the console could never have");
  }
  // The state's contents go in with every slot on; its port latches then switch them.
  memory.ForgetSlots();
  memory.MemoryWindow = c.memory.window;
  memory.SystemRam = c.memory.systemRam;
  memory.Slot2TakesWrites = c.memory.slot2TakesWrites;
  SetCpuState(c.cpu);
  ports_.JoypadPort = c.ports.joypad;
  if (config_.hardware) {
    // A state from before the latches were kept: as the console starts.
    ports_.SetLatches(c.hasLatches ? c.ports.latches : PortLatches{});
    if (c.hasLatches) {
      ports_.Joypad2 = c.ports.joypad2;
      ports_.ResetHeld = c.ports.resetHeld;
    }
  }
  clock_.loop = c.loop;
  if (sound_) {
    if (c.hasSound) {
      sound_->SetState(c.sound);
    } else {
      sound_->Reset();
    }
  }
  if (fm_) {
    if (c.hasFm) {
      fm_->SetState(c.fm);
    } else {
      // Off, in step with the sound generator's samples.
      FmUnitState off;
      if (sound_) off.sampleFraction = sound_->State().sampleFraction;
      fm_->SetState(off);
    }
  }
  error.clear();
  return true;
}

}  // namespace sms
