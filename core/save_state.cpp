// ConsoleCore::SaveState and ConsoleCore::LoadState: the format of core/save_state.h.
#include "core/save_state.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "core/console.h"
#include "core/crc32.h"
#include "core/state_io.h"

namespace sms {
namespace {

using state_io::Reader;
using state_io::Writer;

constexpr uint16_t kHardwareFlag = 1;

using Tag = std::array<char, 4>;
constexpr Tag kCpuTag{'C', 'P', 'U', ' '};
constexpr Tag kMemTag{'M', 'E', 'M', ' '};
constexpr Tag kCartTag{'C', 'A', 'R', 'T'};
constexpr Tag kVdpTag{'V', 'D', 'P', ' '};
constexpr Tag kPortTag{'P', 'O', 'R', 'T'};
constexpr Tag kIoTag{'I', 'O', ' ', ' '};
constexpr Tag kLoopTag{'L', 'O', 'O', 'P'};
constexpr Tag kSoundTag{'S', 'N', 'D', ' '};
constexpr size_t kSectionCount = 6;  // and the port latches' and the sound generator's
// The first version, the one that added the hardware profile's port latches, and the one
// that added the hardware profile's hidden CPU state.
constexpr uint16_t kFirstVersion = 1;
constexpr uint16_t kPortLatchesVersion = 2;
constexpr uint16_t kHiddenCpuVersion = 3;

// Everything a state holds, parsed and checked before any of it reaches the machine.
struct Parsed {
  Z80State cpu;
  std::array<uint8_t, kWindowSize> window{};
  std::array<uint8_t, kSystemRamSize> systemRam{};
  bool slot2TakesWrites = true;
  MapperState mapper;
  VdpState vdp;
  uint8_t joypad = 0xFF;
  bool hasLatches = false;
  PortLatches latches;
  uint8_t joypad2 = 0xFF;
  bool resetHeld = false;
  LoopState loop;
  bool hasSound = false;
  SoundState sound;
};

// A section: tag and size first, the size filled in once the payload is written.
template <class Body>
void WriteSection(Writer& w, const Tag& tag, Body&& body) {
  for (char c : tag) w.U8(static_cast<uint8_t>(c));
  const size_t sizeAt = w.Size();
  w.U32(0);
  body();
  w.PutU32At(sizeAt, static_cast<uint32_t>(w.Size() - sizeAt - 4));
}

// `hidden`: the hardware profile's hidden state follows the registers (MEMPTR, the Q latch,
// the interrupt hold, a pending NMI); the specified CPU has none, so its section ends there.
void WriteCpu(Writer& w, const Z80State& s, bool hidden) {
  for (uint16_t v : {s.af, s.bc, s.de, s.hl, s.ix, s.iy, s.sp}) w.U16(v);
  w.U32(s.pc);
  for (uint16_t v : {s.af2, s.bc2, s.de2, s.hl2}) w.U16(v);
  w.U8(s.i);
  w.U8(s.r);
  w.Bool(s.iff1);
  w.Bool(s.iff2);
  w.U8(s.interruptMode);
  w.Bool(s.halted);
  w.U16(s.indexReg);
  if (hidden) {
    w.U16(s.memptr);
    w.U8(s.q);
    w.U8(s.interruptHold);
    w.Bool(s.nmiPending);
  }
}

void ReadCpu(Reader& r, Z80State& s, bool hidden) {
  for (uint16_t* v : {&s.af, &s.bc, &s.de, &s.hl, &s.ix, &s.iy, &s.sp}) *v = r.U16();
  s.pc = r.U32();
  for (uint16_t* v : {&s.af2, &s.bc2, &s.de2, &s.hl2}) *v = r.U16();
  s.i = r.U8();
  s.r = r.U8();
  s.iff1 = r.Bool();
  s.iff2 = r.Bool();
  s.interruptMode = r.U8();
  s.halted = r.Bool();
  s.indexReg = r.U16();
  if (hidden) {
    s.memptr = r.U16();
    s.q = r.U8();
    s.interruptHold = r.U8();
    s.nmiPending = r.Bool();
    // The hold is the EI bit, the prefix bit or both.
    if (s.interruptHold > 3) r.Fail();
  }
  // PC runs past 0xFFFF only into the zero page above it, which folds it back below 0x20000.
  if (s.interruptMode > 2 || s.pc >= 0x20000) r.Fail();
}

void WriteVdp(Writer& w, const VdpState& s) {
  w.Bool(s.model.hardware);
  w.U8(static_cast<uint8_t>(s.model.region));
  w.Bytes(s.vram);
  w.Bytes(s.cram);
  w.Bytes(s.reg);
  w.U8(s.status);
  w.Bool(s.awaitFirst);
  w.U8(s.firstByte);
  w.U16(s.address);
  w.U8(s.code);
  w.U8(s.readBuffer);
  w.U16(static_cast<uint16_t>(s.line));
  w.U16(static_cast<uint16_t>(s.activeHeight));
  w.U8(s.lineCounter);
  w.Bool(s.lineIrqPending);
  w.Bool(s.frameIrqPending);
  w.Bool(s.irq);
  w.Bytes(s.bgPriority);
  w.U32(static_cast<uint32_t>(s.frame.size()));
  w.Bytes(s.frame);
}

void ReadVdp(Reader& r, VdpState& s, size_t frameSize) {
  s.model.hardware = r.Bool();
  const uint8_t region = r.U8();
  if (region > static_cast<uint8_t>(Region::kJapan)) r.Fail();
  s.model.region = static_cast<Region>(region);
  r.Bytes(s.vram);
  r.Bytes(s.cram);
  r.Bytes(s.reg);
  s.status = r.U8();
  s.awaitFirst = r.Bool();
  s.firstByte = r.U8();
  s.address = r.U16();
  s.code = r.U8();
  s.readBuffer = r.U8();
  s.line = static_cast<int16_t>(r.U16());
  s.activeHeight = static_cast<int16_t>(r.U16());
  s.lineCounter = r.U8();
  s.lineIrqPending = r.Bool();
  s.frameIrqPending = r.Bool();
  s.irq = r.Bool();
  r.Bytes(s.bgPriority);
  // The picture's size is the chip's own; a stored size that differs is refused before
  // anything is allocated for it.
  if (r.U32() != frameSize) {
    r.Fail();
    return;
  }
  s.frame.resize(frameSize);
  r.Bytes(s.frame);
}

void WriteMapper(Writer& w, const MapperState& s) {
  w.U8(static_cast<uint8_t>(s.kind.size()));
  for (char c : s.kind) w.U8(static_cast<uint8_t>(c));
  w.Bytes(s.registers);
  w.U32(static_cast<uint32_t>(s.ram.size()));
  w.Bytes(s.ram);
}

void ReadMapper(Reader& r, MapperState& s, size_t ramSize) {
  const uint8_t kindLength = r.U8();
  for (uint8_t c : r.Span(kindLength)) s.kind.push_back(static_cast<char>(c));
  r.Bytes(s.registers);
  if (r.U32() != ramSize) {
    r.Fail();
    return;
  }
  s.ram.resize(ramSize);
  r.Bytes(s.ram);
}

void WriteSound(Writer& w, const SoundState& s) {
  for (uint16_t v : s.tonePeriod) w.U16(v);
  w.Bytes(s.attenuation);
  w.U8(s.noiseControl);
  w.U8(s.latchedRegister);
  for (uint16_t v : s.counter) w.U16(v);
  w.Bytes(s.flipFlop);
  w.U16(s.shiftRegister);
  w.U8(s.prescaler);
  w.U32(s.sampleFraction);
  for (float v : s.output.pending) w.U32(std::bit_cast<uint32_t>(v));
  w.U64(std::bit_cast<uint64_t>(s.output.highPass));
}

// The generator masks whatever it is given, so any bytes make a state it can run on.
void ReadSound(Reader& r, SoundState& s) {
  for (uint16_t& v : s.tonePeriod) v = r.U16();
  r.Bytes(s.attenuation);
  s.noiseControl = r.U8();
  s.latchedRegister = r.U8();
  for (uint16_t& v : s.counter) v = r.U16();
  r.Bytes(s.flipFlop);
  s.shiftRegister = r.U16();
  s.prescaler = r.U8();
  s.sampleFraction = r.U32();
  for (float& v : s.output.pending) v = std::bit_cast<float>(r.U32());
  s.output.highPass = std::bit_cast<double>(r.U64());
}

void WriteLoop(Writer& w, const LoopState& s) {
  w.I32(s.CycleCounter);
  w.I32(s.CurrentLine);
  w.Bool(s.Started);
  w.U64(s.Cycles);
  w.U64(s.Frames);
}

void ReadLoop(Reader& r, LoopState& s) {
  s.CycleCounter = r.I32();
  s.CurrentLine = r.I32();
  s.Started = r.Bool();
  s.Cycles = r.U64();
  s.Frames = r.U64();
  // Between two instructions the counter lies within a line's length of the line's start.
  if (s.CycleCounter < -timing::CyclesPerLine || s.CycleCounter >= timing::CyclesPerLine ||
      s.CurrentLine < 0 || s.CurrentLine > timing::LastLine) {
    r.Fail();
  }
}

void WriteLatches(Writer& w, const Ports& ports) {
  w.U8(ports.Latches().ioControl);
  w.U8(ports.Latches().memoryControl);
  w.U8(ports.Latches().hCounter);
  w.U8(ports.Joypad2);
  w.Bool(ports.ResetHeld);
}

// Every byte is a value the latches can hold.
void ReadLatches(Reader& r, Parsed& p) {
  p.latches.ioControl = r.U8();
  p.latches.memoryControl = r.U8();
  p.latches.hCounter = r.U8();
  p.joypad2 = r.U8();
  p.resetHeld = r.Bool();
}

uint32_t CartridgeCrc(const Memory& memory) { return Crc32(memory.mapper().File()); }

}  // namespace

std::vector<uint8_t> ConsoleCore::SaveState() const {
  Writer w(192 * 1024);  // a little more than a state, so the bytes are never moved
  for (char c : kStateMagic) w.U8(static_cast<uint8_t>(c));
  w.U16(config_.hardware ? kHiddenCpuVersion : kFirstVersion);
  w.U16(config_.hardware ? kHardwareFlag : 0);
  w.U32(CartridgeCrc(memory_));
  w.U32(static_cast<uint32_t>(memory_.mapper().File().size()));
  w.U32(0);  // body size
  w.U32(0);  // body CRC
  w.U32(static_cast<uint32_t>(kSectionCount + (config_.hardware ? 1 : 0) + (sound_ ? 1 : 0)));

  WriteSection(w, kCpuTag, [&] { WriteCpu(w, CpuState(), config_.hardware); });
  WriteSection(w, kMemTag, [&] {
    w.Bytes(memory_.MemoryWindow);
    w.Bytes(memory_.SystemRam);
    w.Bool(memory_.Slot2TakesWrites);
  });
  WriteSection(w, kCartTag, [&] { WriteMapper(w, memory_.mapper().State()); });
  WriteSection(w, kVdpTag, [&] { WriteVdp(w, vdp_.State()); });
  WriteSection(w, kPortTag, [&] { w.U8(ports_.JoypadPort); });
  if (config_.hardware) WriteSection(w, kIoTag, [&] { WriteLatches(w, ports_); });
  WriteSection(w, kLoopTag, [&] { WriteLoop(w, loop_); });
  if (sound_) WriteSection(w, kSoundTag, [&] { WriteSound(w, sound_->State()); });

  std::vector<uint8_t>& bytes = w.Data();
  const std::span<const uint8_t> body(bytes.data() + kStateHeaderSize,
                                      bytes.size() - kStateHeaderSize);
  w.PutU32At(20, static_cast<uint32_t>(body.size()));
  w.PutU32At(24, Crc32(body));
  return std::move(bytes);
}

bool ConsoleCore::LoadState(std::span<const uint8_t> bytes, std::string& error) {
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

  if (version > kStateVersion) {
    return refuse("it was written by a newer version of this emulator (state version " +
                  std::to_string(version) + ")");
  }
  if (version < kFirstVersion) {
    return refuse("it has an unknown state version (" + std::to_string(version) + ")");
  }
  if (((flags & kHardwareFlag) != 0) != config_.hardware || (flags & ~kHardwareFlag) != 0) {
    return refuse(config_.hardware ? "it was saved without the hardware profile"
                                   : "it was saved with the hardware profile");
  }
  if (cartridgeCrc != CartridgeCrc(memory_) || cartridgeSize != memory_.mapper().File().size()) {
    return refuse("it belongs to another cartridge");
  }
  const std::span<const uint8_t> body = bytes.subspan(kStateHeaderSize);
  if (body.size() < bodySize) return refuse("the file is cut short");
  if (body.size() > bodySize) return refuse("the file has bytes after the state's end");
  if (Crc32(body) != bodyCrc) return refuse("it is damaged (its checksum does not match)");
  // The port latches are there from version 2 on, in the hardware profile's states.
  const bool hasLatches = config_.hardware && version >= kPortLatchesVersion;
  // And the CPU's hidden state from version 3 on; a state saved before the CPU kept it
  // gives it the values of a reset (MEMPTR 0, nothing held or pending).
  const bool hasHiddenCpu = config_.hardware && version >= kHiddenCpuVersion;
  const size_t required = kSectionCount + (hasLatches ? 1 : 0);
  if (sections != required && sections != required + 1) {
    return refuse("it is damaged (wrong number of sections)");
  }

  Parsed p;
  Reader r(body);
  const MapperState current = memory_.mapper().State();
  auto section = [&](const Tag& tag, auto&& read) {
    for (char c : tag) {
      if (r.U8() != static_cast<uint8_t>(c)) r.Fail();
    }
    const uint32_t size = r.U32();
    Reader payload(r.Span(size));
    if (!r.ok()) return;
    read(payload);
    if (!payload.ok() || payload.Left() != 0) r.Fail();
  };
  section(kCpuTag, [&](Reader& s) { ReadCpu(s, p.cpu, hasHiddenCpu); });
  section(kMemTag, [&](Reader& s) {
    s.Bytes(p.window);
    s.Bytes(p.systemRam);
    p.slot2TakesWrites = s.Bool();
  });
  section(kCartTag, [&](Reader& s) { ReadMapper(s, p.mapper, current.ram.size()); });
  section(kVdpTag, [&](Reader& s) { ReadVdp(s, p.vdp, vdp_.ConsoleFrame().size()); });
  section(kPortTag, [&](Reader& s) { p.joypad = s.U8(); });
  if (hasLatches) {
    p.hasLatches = true;
    section(kIoTag, [&](Reader& s) { ReadLatches(s, p); });
  }
  section(kLoopTag, [&](Reader& s) { ReadLoop(s, p.loop); });
  // The sound is write-only to the program, so a state goes on with or without it: one taken
  // with sound off starts the generator afresh, one taken with sound on loads without it.
  if (sections == required + 1) {
    p.hasSound = true;
    section(kSoundTag, [&](Reader& s) { ReadSound(s, p.sound); });
  }
  if (!r.ok() || r.Left() != 0) return refuse("it is damaged (a section is malformed)");

  // The chip and the mapper check what they are given and change nothing when they refuse;
  // the rest was checked while parsing.
  const VdpState vdpBefore = vdp_.State();
  if (!vdp_.SetState(p.vdp)) return refuse("it holds values the console could never have");
  Memory& memory = memory_;
  const bool slot2TakesWritesBefore = memory.Slot2TakesWrites;
  // The mapper says whether slot 2 takes writes (the real console's mappers only while RAM
  // is there); a state that says otherwise could not have been saved.
  if (!memory.mapper().SetState(memory, p.mapper) ||
      (config_.hardware && memory.Slot2TakesWrites != p.slot2TakesWrites)) {
    memory.mapper().SetState(memory, current);
    memory.Slot2TakesWrites = slot2TakesWritesBefore;
    vdp_.SetState(vdpBefore);
    return refuse("it holds values the console could never have");
  }
  memory.MemoryWindow = p.window;
  memory.SystemRam = p.systemRam;
  memory.Slot2TakesWrites = p.slot2TakesWrites;
  SetCpuState(p.cpu);
  ports_.JoypadPort = p.joypad;
  if (config_.hardware) {
    // A state from before the latches were kept: as the console starts.
    ports_.SetLatches(p.hasLatches ? p.latches : PortLatches{});
    if (p.hasLatches) {
      ports_.Joypad2 = p.joypad2;
      ports_.ResetHeld = p.resetHeld;
    }
  }
  loop_ = p.loop;
  if (sound_) {
    if (p.hasSound) {
      sound_->SetState(p.sound);
    } else {
      sound_->Reset();
    }
  }
  error.clear();
  return true;
}

}  // namespace sms
