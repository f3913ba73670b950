// The palette file: "sms.pal" beside the executable, read into PaletteTable at start-up by the
// window and the headless runner alike.
//
//   PaletteTable palette{};
//   if (!LoadPalette(platform, palette)) return 1;  // the box has been shown
#pragma once

#include "core/palette.h"
#include "platform/platform.h"

namespace sms {

inline constexpr const char* kPaletteFileName = "sms.pal";

inline constexpr const char* kPaletteMissingText =
    "Master System Color Palette File 'sms.pal' not found!";

// Reads sms.pal from the executable's folder into `palette`. False after an error box: "not
// found" when nothing of that name exists, or one naming the file and the reason when it
// exists but cannot be read (a folder, no permission). `palette` is then left all 0.
bool LoadPalette(Platform& platform, PaletteTable& palette);

}  // namespace sms
