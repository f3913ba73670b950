// cpm-run: runs a CP/M program (a Z80 exerciser) on the emulator's Z80 core over flat RAM.
//
//   cpm-run [--hardware] [--max-cycles N] [--count-instructions] [--expect TEXT]
//           [--expect-cycles N] [--expect-hash HEX] [--expect-errors N] [--skip-missing]
//           FILE.com
//
// Prints the program's output as it runs, then the Z80 cycles executed (and instructions,
// when asked to count them), the host seconds, the emulated MHz and a hash of the printed
// text (64-bit FNV-1a). --hardware runs the CPU as the silicon behaves instead of the
// specified one. The checks make it a test: --expect requires that text in the output,
// --expect-cycles and --expect-hash pin the totals of a complete run, and the output must
// hold "ERROR" exactly as often as --expect-errors says (0 unless given).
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

// Exit status main returns when --skip-missing is given and the file cannot be opened; test
// runners commonly treat 77 as a skipped test rather than a failure.
constexpr int kSkipped = 77;

// The defaults make a plain run strict: maxCycles of UINT64_MAX runs until the warm boot, and
// expectErrors of 0 fails any output that contains ERROR.
struct Options {
  bool hardware = false;
  bool countInstructions = false;
  uint64_t maxCycles = UINT64_MAX;
  uint64_t expectErrors = 0;
  std::optional<std::string> expectText;
  std::optional<uint64_t> expectCycles;
  std::optional<uint64_t> expectHash;
  bool skipMissing = false;
  std::string file;
};

void Usage() {
  std::fprintf(stderr,
               "usage: cpm-run [--hardware] [--max-cycles N] [--count-instructions]\n"
               "               [--expect TEXT] [--expect-cycles N] [--expect-hash HEX]\n"
               "               [--expect-errors N] [--skip-missing] FILE.com\n");
}

// Succeeds only when strtoull consumed the whole text, reported no range error and the text does
// not start with '-'. For example, "12x" fails because end stops at 'x', and "-1" is rejected
// rather than wrapping to UINT64_MAX.
bool ParseNumber(const char* text, int base, uint64_t& out) {
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(text, &end, base);
  if (errno != 0 || end == text || *end != '\0' || text[0] == '-') return false;
  out = value;
  return true;
}

// Flags may come in any order. A flag whose value is missing or not a number falls through to the
// final else, so "--max-cycles abc" makes the whole parse return nullopt, and so does a second
// file name.
std::optional<Options> ParseArgs(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    uint64_t number = 0;
    if (arg == "--hardware") {
      options.hardware = true;
    } else if (arg == "--count-instructions") {
      options.countInstructions = true;
    } else if (arg == "--expect-errors" && hasValue && ParseNumber(argv[i + 1], 10, number)) {
      options.expectErrors = number;
      ++i;
    } else if (arg == "--max-cycles" && hasValue && ParseNumber(argv[i + 1], 10, number)) {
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

// Each char goes through uint8_t first, so bytes above 0x7F hash as 128..255 whether or not char
// is signed; the two constants are the 64-bit FNV-1a offset basis and prime.
uint64_t Fnv1a(const std::string& text) {
  uint64_t hash = 0xCBF29CE484222325ULL;
  for (const char c : text) {
    hash ^= static_cast<uint8_t>(c);
    hash *= 0x100000001B3ULL;
  }
  return hash;
}

// The search resumes one past each match, so overlapping occurrences are each counted.
size_t Count(const std::string& text, const std::string& word) {
  size_t count = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    ++count;
  }
  return count;
}

// The reports are copied out of the bus because the machine is destroyed when RunProgram returns.
struct Run {
  sms::CpmResult result;
  std::vector<std::string> reports;
};

template <class Profile>
std::optional<Run> RunProgram(const std::vector<uint8_t>& program, const Options& options,
                              std::string& output) {
  // On the heap: the machine's bus holds 128 KB of RAM, and the bus keeps a pointer back to the
  // machine, which must not move.
  auto machine = std::make_unique<sms::CpmMachine<Profile>>();
  // Load refuses an empty program or one longer than 0xF000 - 0x0100 bytes; main turns the nullopt
  // into its 'empty or too large' message.
  if (!machine->Load(program)) return std::nullopt;
  Run run;
  run.result = machine->Run(
      options.maxCycles,
      [&output](char c) {
        output.push_back(c);
        std::putchar(c);
        // Flushing at each newline keeps long exerciser runs visibly progressing when stdout is a
        // pipe.
        if (c == '\n') std::fflush(stdout);
      },
      options.countInstructions);
  run.reports = machine->bus().reports;
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> options = ParseArgs(argc, argv);
  if (!options) {
    Usage();
    return 2;
  }
  // Binary mode keeps every byte of the .com image as it is on disk.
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
  std::string output;
  // The timed span covers building and loading the machine as well as the run.
  const auto start = std::chrono::steady_clock::now();
  const std::optional<Run> run = options->hardware
                                     ? RunProgram<sms::HardwareZ80>(program, *options, output)
                                     : RunProgram<sms::SpecifiedZ80>(program, *options, output);
  if (!run) {
    std::fprintf(stderr, "cpm-run: %s is empty or too large for a CP/M program\n",
                 options->file.c_str());
    return 1;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const sms::CpmResult& result = run->result;
  const uint64_t hash = Fnv1a(output);

  std::printf("\n--\n%s profile: %s after %" PRIu64 " cycles",
              options->hardware ? sms::HardwareZ80::kName : sms::SpecifiedZ80::kName,
              result.finished ? "finished" : "stopped", result.cycles);
  if (options->countInstructions) std::printf(", %" PRIu64 " instructions", result.instructions);
  std::printf(", %.3f s", seconds);
  // A run too short for the clock to register gives 0 seconds, and the MHz figure is then left
  // out.
  if (seconds > 0) std::printf(" (%.0f emulated MHz)", result.cycles / seconds / 1e6);
  std::printf("\ntext hash %016" PRIx64 "\n", hash);
  for (const std::string& report : run->reports) {
    std::printf("reported: %s\n", report.c_str());
  }

  bool passed = true;
  auto fail = [&passed](const std::string& why) {
    std::printf("FAILED: %s\n", why.c_str());
    passed = false;
  };
  const size_t errors = Count(output, "ERROR");
  if (errors != options->expectErrors) {
    fail("the program printed ERROR " + std::to_string(errors) + " times, expected " +
         std::to_string(options->expectErrors));
  }
  if (options->expectText && output.find(*options->expectText) == std::string::npos) {
    fail("no \"" + *options->expectText + "\" in the output");
  }
  // Recorded cycles and hashes describe complete runs only, so an unfinished run fails here even
  // if its partial totals happen to match.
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
  // Every check runs and prints its own FAILED line before the single exit status is chosen.
  return passed ? 0 : 1;
}
