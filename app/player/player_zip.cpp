/*
 * Picks one cartridge image out of a ZIP archive held in memory and unpacks it with libzip. The
 * result is a ZipCartridge holding either the bytes and entry name or a reason for refusal. The
 * archive is opened read-only with consistency checks, and its entries are ranked by extension.
 * The chosen entry's size is checked against maxBytes from the directory and again while reading.
 * The closers below release the archive and the open entry on every return path.
 */
#include "app/player/player_zip.h"

#include <zip.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <memory>
#include <optional>

namespace sms {
namespace {

constexpr const char* kImageExtensions[] = {".sms", ".bin", ".rom"};

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Copies the message before zip_error_fini releases the error's storage.
std::string ZipError(zip_error_t* error) {
  std::string text = zip_error_strerror(error);
  zip_error_fini(error);
  return text;
}

struct ArchiveCloser {
  // zip_discard closes the archive without writing anything back, as suits a read-only archive.
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

}  // namespace

bool IsZipPath(const std::string& path) { return EndsWith(Lower(path), ".zip"); }

ZipCartridge CartridgeFromZip(std::span<const uint8_t> archive, size_t maxBytes) {
  ZipCartridge result;
  zip_error_t error;
  zip_error_init(&error);
  // The buffer is only read: libzip keeps a pointer to it and never frees it (freep 0).
  zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
  if (!source) {
    result.error = "it cannot be opened as a ZIP archive (" + ZipError(&error) + ")";
    return result;
  }
  std::unique_ptr<zip_t, ArchiveCloser> zip(
      zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error));
  if (!zip) {
    // On failure the source still belongs to the caller. Once the open succeeds, the archive owns
    // the source and zip_discard frees it.
    zip_source_free(source);
    // The archive is in memory: libzip's "No such file" is a part the archive declares and
    // does not hold, such as the 64-bit size of an entry marked as 4 GB or more.
    const bool partMissing = zip_error_code_zip(&error) == ZIP_ER_NOENT;
    const std::string why = ZipError(&error);
    result.error = "it is not a readable ZIP archive (" +
                   (partMissing ? "a part it declares is missing, such as the size of an entry "
                                  "marked as 4 GB or more"
                                : why) +
                   ")";
    return result;
  }
  zip_error_fini(&error);

  // The first entry of the best-ranked extension.
  const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
  std::optional<zip_uint64_t> chosen;
  // Starting past the last rank lets any image extension match. After that, the inner loop tries
  // only ranks better than the current choice. So among "a.bin", "b.sms" and "c.sms" the pick is
  // b.sms, and c.sms ties and is skipped.
  size_t chosenRank = std::size(kImageExtensions);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(zip.get(), static_cast<zip_uint64_t>(i), 0);
    // Folder entries end in a slash.
    if (!name || EndsWith(name, "/")) continue;
    const std::string lower = Lower(name);
    for (size_t rank = 0; rank < chosenRank; ++rank) {
      if (EndsWith(lower, kImageExtensions[rank])) {
        chosen = static_cast<zip_uint64_t>(i);
        chosenRank = rank;
        break;
      }
    }
  }
  if (!chosen) {
    result.error = "the ZIP archive holds no cartridge image (.sms, .bin or .rom)";
    return result;
  }
  result.entry = zip_get_name(zip.get(), *chosen, 0);

  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(zip.get(), *chosen, 0, &stat) != 0) {
    result.error =
        "its entry \"" + result.entry + "\" cannot be read (" + zip_strerror(zip.get()) + ")";
    return result;
  }
  const std::string tooLarge = "its entry \"" + result.entry + "\" unpacks to more than " +
                               std::to_string(maxBytes) +
                               " bytes, the most the paging registers can reach";
  // The directory may not record a size; then only the reading loop below enforces the limit.
  if ((stat.valid & ZIP_STAT_SIZE) && stat.size > maxBytes) {
    result.error = tooLarge;
    return result;
  }
  std::unique_ptr<zip_file_t, EntryCloser> entry(zip_fopen_index(zip.get(), *chosen, 0));
  if (!entry) {
    result.error =
        "its entry \"" + result.entry + "\" cannot be unpacked (" + zip_strerror(zip.get()) + ")";
    return result;
  }
  // One byte more than allowed tells an entry that is larger than its directory says.
  std::vector<uint8_t> bytes(std::min<size_t>(maxBytes + 1, 1 << 16));
  size_t have = 0;
  for (;;) {
    if (have == bytes.size()) {
      if (bytes.size() > maxBytes) break;
      bytes.resize(std::min(bytes.size() * 2, maxBytes + 1));
    }
    // zip_fread may return fewer bytes than asked for; a return of 0 marks the end of the entry.
    const zip_int64_t n = zip_fread(entry.get(), bytes.data() + have, bytes.size() - have);
    if (n < 0) {
      result.error =
          "its entry \"" + result.entry + "\" is damaged (" + zip_file_strerror(entry.get()) + ")";
      return result;
    }
    if (n == 0) break;
    have += static_cast<size_t>(n);
  }
  if (have > maxBytes) {
    result.error = tooLarge;
    return result;
  }
  // Trims the unused tail left by the last doubling.
  bytes.resize(have);
  result.bytes = std::move(bytes);
  return result;
}

}  // namespace sms
