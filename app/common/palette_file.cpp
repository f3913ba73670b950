#include "app/common/palette_file.h"

#include <string>

namespace sms {

bool LoadPalette(Platform& platform, PaletteTable& palette) {
  const std::string path = platform.ExecutableFolder() + "/" + kPaletteFileName;
  FileData file = platform.ReadFilePrefix(path, kPaletteFileBytes);
  if (file.missing) {
    platform.MessageBox(kPaletteMissingText, "Error", true);
    return false;
  }
  if (!file.ok()) {
    // Something of that name is there but gives no bytes; say which file and why rather than
    // calling it missing.
    platform.MessageBox(
        "Master System Color Palette File '" + path + "' cannot be read: " + file.error, "Error",
        true);
    return false;
  }
  palette = ParsePalette(file.bytes);
  return true;
}

}  // namespace sms
