// cpm-run: runs a CP/M program (a Z80 exerciser) on the emulator's Z80 core over flat RAM.
//
//   cpm-run [--max-cycles N] [--expect TEXT] [--expect-cycles N] [--expect-hash HEX]
//           [--skip-missing] FILE.com
//
// Prints the program's output as it runs, then the Z80 cycles and instructions executed, the
// host seconds, the emulated MHz and a hash of the printed text (64-bit FNV-1a). The checks
// make it a test: --expect requires that text in the output, --expect-cycles and
// --expect-hash pin the totals of a complete run, and any "ERROR" in the output fails.
// Exit status: 0 passed, 1 failed, 2 bad usage, 77 skipped (--skip-missing and no file).
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/cpm_machine.h"

namespace {

constexpr int kSkipped = 77;

struct Options {
  uint64_t maxCycles = UINT64_MAX;
  std::optional<std::string> expectText;
  std::optional<uint64_t> expectCycles;
  std::optional<uint64_t> expectHash;
  bool skipMissing = false;
  std::string file;
};

void Usage() {
  std::fprintf(stderr,
               "usage: cpm-run [--max-cycles N] [--expect TEXT] [--expect-cycles N]\n"
               "               [--expect-hash HEX] [--skip-missing] FILE.com\n");
}

bool ParseNumber(const char* text, int base, uint64_t& out) {
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(text, &end, base);
  if (errno != 0 || end == text || *end != '\0' || text[0] == '-') return false;
  out = value;
  return true;
}

std::optional<Options> ParseArgs(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    uint64_t number = 0;
    if (arg == "--max-cycles" && hasValue && ParseNumber(argv[i + 1], 10, number)) {
      options.maxCycles = number;
      ++i;
    } else if (arg == "--expect" && hasValue) {
      options.expectText = argv[++i];
    } else if (arg == "--expect-cycles" && hasValue && ParseNumber(argv[i + 1], 10, number)) {
      options.expectCycles = number;
      ++i;
    } else if (arg == "--expect-hash" && hasValue && ParseNumber(argv[i + 1], 16, number)) {
      options.expectHash = number;
      ++i;
    } else if (arg == "--skip-missing") {
      options.skipMissing = true;
    } else if (!arg.empty() && arg[0] != '-' && options.file.empty()) {
      options.file = arg;
    } else {
      return std::nullopt;
    }
  }
  if (options.file.empty()) return std::nullopt;
  return options;
}

uint64_t Fnv1a(const std::string& text) {
  uint64_t hash = 0xCBF29CE484222325ULL;
  for (const char c : text) {
    hash ^= static_cast<uint8_t>(c);
    hash *= 0x100000001B3ULL;
  }
  return hash;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> options = ParseArgs(argc, argv);
  if (!options) {
    Usage();
    return 2;
  }
  std::ifstream in(options->file, std::ios::binary);
  if (!in) {
    if (options->skipMissing) {
      std::printf("skipped: %s not found\n", options->file.c_str());
      return kSkipped;
    }
    std::fprintf(stderr, "cpm-run: cannot open %s\n", options->file.c_str());
    return 1;
  }
  const std::vector<uint8_t> program((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
  auto machine = std::make_unique<sms::CpmMachine>();
  if (!machine->Load(program)) {
    std::fprintf(stderr, "cpm-run: %s is empty or too large for a CP/M program\n",
                 options->file.c_str());
    return 1;
  }

  std::string output;
  const auto start = std::chrono::steady_clock::now();
  const sms::CpmResult result = machine->Run(options->maxCycles, [&output](char c) {
    output.push_back(c);
    std::putchar(c);
    if (c == '\n') std::fflush(stdout);
  });
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const uint64_t hash = Fnv1a(output);

  std::printf("\n--\n%s after %" PRIu64 " cycles, %" PRIu64 " instructions, %.3f s",
              result.finished ? "finished" : "stopped", result.cycles, result.instructions,
              seconds);
  if (seconds > 0) std::printf(" (%.0f emulated MHz)", result.cycles / seconds / 1e6);
  std::printf("\ntext hash %016" PRIx64 "\n", hash);
  for (const std::string& report : machine->bus().reports) {
    std::printf("reported: %s\n", report.c_str());
  }

  bool passed = true;
  auto fail = [&passed](const std::string& why) {
    std::printf("FAILED: %s\n", why.c_str());
    passed = false;
  };
  if (output.find("ERROR") != std::string::npos) fail("the program printed ERROR");
  if (options->expectText && output.find(*options->expectText) == std::string::npos) {
    fail("no \"" + *options->expectText + "\" in the output");
  }
  if ((options->expectCycles || options->expectHash) && !result.finished) {
    fail("the program did not finish");
  }
  if (options->expectCycles && result.cycles != *options->expectCycles) {
    fail("cycles " + std::to_string(result.cycles) + ", recorded " +
         std::to_string(*options->expectCycles));
  }
  if (options->expectHash && hash != *options->expectHash) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "text hash %016" PRIx64 ", recorded %016" PRIx64, hash,
                  *options->expectHash);
    fail(buffer);
  }
  std::fflush(stdout);
  return passed ? 0 : 1;
}
