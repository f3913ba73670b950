// The files a run writes (the screenshot, save states, a recording of the sound). Each path is
// checked before the first frame runs, so a path that cannot take its file costs no emulation,
// and each file is written whole through Platform::WriteFile (under a temporary name beside
// it, then renamed), so a failed write leaves the old file as it was.
//
// A path may name an ordinary file, which is replaced, or nothing yet (in a folder that
// exists). Anything else there (a folder, a FIFO, a device) is refused without being opened,
// and so is a file the run reads (the cartridge, the state it starts from), whatever name
// reaches it: a link, another spelling of the path. The runner also refuses two outputs to one
// file and an output over the battery save it keeps (SameFile).
//
// Usage:
//   if (std::string why = OutputRefusal(path, {romPath}); !why.empty()) { ...; return 1; }
//   if (!WriteOutput(platform, "screenshot", path, png)) exitCode = 1;
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace sms {

// Empty when `path` can take an output of a run that reads `inputs`; otherwise why not.
std::string OutputRefusal(const std::string& path, const std::vector<std::string>& inputs);

// Whether two paths name one file, whatever the spelling: a link, "..", "./", another name of
// the same file (a hard link), or the same place for a file not made yet.
bool SameFile(const std::string& a, const std::string& b);

// Whether `path` is `file`'s name with more after a dot, beside it ("saves/game.sav.bad" for
// "saves/game.sav"), whatever the spelling.
bool NamedAfter(const std::string& path, const std::string& file);

// Writes the whole file. False after one line on standard error: "smsemu: cannot write the
// <what> '<path>': <why>".
bool WriteOutput(Platform& platform, const std::string& what, const std::string& path,
                 std::span<const uint8_t> bytes);

}  // namespace sms
