// Bad input tried as a user would try it: folders, empty and odd-sized files, a file too
// large for the paging registers, files nobody may read, awkward names, devices and a FIFO,
// each dropped onto a running cartridge and each given to the real program on its command
// line. One table drives both. Every row ends in a running machine or a clear refusal; none
// may crash or hang, and a refused drop leaves the running cartridge exactly as it would
// have been without the drop.
//
// A second table gives the real program outputs it cannot or must not write: a FIFO nobody
// reads, devices, folders, the cartridge and the state the run reads, the battery save it
// keeps, two outputs to one file, a state of a frame it does not run, a folder of battery
// saves it cannot use, and a standard output with no room. Each ends in exit status 1 with
// the reason on standard error, never in a hang or a quiet success, and nothing in the
// folder is written, moved or removed.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/common/cartridge.h"
#include "app/common/platform_host.h"
#include "app/window/form1.h"
#include "core/console.h"
#include "core/machine.h"
#include "core/session.h"
#include "tests/app/fake_platform.h"
#include "tests/support/temp_folder.h"

extern char** environ;

namespace sms {
namespace {

namespace fs = std::filesystem;
using machine_test::FakePlatform;

// Display on, colour RAM entry 0 = colour `colour` (the whole picture), then a count in work
// RAM at `counter` for ever: the picture and the RAM show which cartridge runs.
std::vector<uint8_t> CountingCartridge(uint8_t colour, uint16_t counter) {
  const auto low = static_cast<uint8_t>(counter), high = static_cast<uint8_t>(counter >> 8);
  return {
      0x3E, 0x40,   0xD3, 0xBF, 0x3E, 0x81, 0xD3, 0xBF,  // register 1 = 0x40: display on
      0xAF, 0xD3,   0xBF, 0x3E, 0xC0, 0xD3, 0xBF,        // colour RAM entry 0 ...
      0x3E, colour, 0xD3, 0xBE,                          // ... = colour
      0x21, low,    high, 0x34, 0x18, 0xFD,              // ld hl, counter; inc (hl); jr -3
  };
}
constexpr uint16_t kCounterA = 0xC000;
constexpr uint16_t kCounterB = 0xC008;

// Bytes that look like nothing in particular, the same on every run.
std::vector<uint8_t> Noise(size_t size) {
  std::vector<uint8_t> bytes(size);
  uint32_t x = 0x2545F491;
  for (uint8_t& b : bytes) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    b = static_cast<uint8_t>(x >> 24);
  }
  return bytes;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// A file of `size` zero bytes that takes no disk space.
void WriteSparse(const std::string& path, uintmax_t size) {
  std::ofstream(path).close();
  fs::resize_file(path, size);
}

enum class Outcome {
  kRuns,     // loads; the machine runs it
  kRefused,  // a box says why; nothing changes
  kIgnored,  // nothing there: no box, nothing changes
};

struct BadInput {
  const char* name;
  // Creates the thing in `folder` and returns the path a user would drop or type.
  std::function<std::string(const std::string& folder)> make;
  Outcome outcome;
  const char* reason = "";  // part of the refusal's text
  // A row only a user without root's rights can try (root reads any file).
  bool needsNonRoot = false;
  // The file is the second counting cartridge: the picture and RAM must show it running.
  bool checkCounterB = false;
};

const BadInput kBadInputs[] = {
    {"Folder",
     [](const std::string& f) {
       fs::create_directory(f + "/a folder.sms");
       return f + "/a folder.sms";
     },
     Outcome::kRefused, "it is a folder, not a file"},
    {"EmptyFile",
     [](const std::string& f) {
       WriteFile(f + "/empty.sms", {});
       return f + "/empty.sms";
     },
     Outcome::kRuns},
    {"OneByte",
     [](const std::string& f) {
       WriteFile(f + "/one.sms", {0x76});
       return f + "/one.sms";
     },
     Outcome::kRuns},
    {"EightKilobytes",
     [](const std::string& f) {
       WriteFile(f + "/8k.sms", Noise(8 * 1024));
       return f + "/8k.sms";
     },
     Outcome::kRuns},
    {"FortyKilobytes",
     [](const std::string& f) {
       WriteFile(f + "/40k.sms", Noise(40 * 1024));
       return f + "/40k.sms";
     },
     Outcome::kRuns},
    {"LargestLoadable",
     [](const std::string& f) {
       WriteSparse(f + "/4m.sms", kMaxCartridgeBytes);
       return f + "/4m.sms";
     },
     Outcome::kRuns},
    {"FiveMegabytes",
     [](const std::string& f) {
       WriteSparse(f + "/5m.sms", 5u * 1024 * 1024);
       return f + "/5m.sms";
     },
     Outcome::kRefused, "it is larger than 4194304 bytes"},
    {"NoReadPermission",
     [](const std::string& f) {
       WriteFile(f + "/locked.sms", Noise(16384));
       fs::permissions(f + "/locked.sms", fs::perms::none);
       return f + "/locked.sms";
     },
     Outcome::kRefused, "Permission denied", true},
    // An ordinary file by its type that no one, root included, can read from its start.
    {"UnreadableEvenByRoot", [](const std::string&) { return std::string("/proc/self/mem"); },
     Outcome::kRefused, "Input/output error"},
    {"SpacesAndNonAscii",
     [](const std::string& f) {
       const std::string path =
           f + "/my cartridge \xC3\x84\xC3\xB6 \xE6\x97\xA5\xE6\x9C\xAC (1).sms";
       WriteFile(path, CountingCartridge(0x0C, kCounterB));
       return path;
     },
     Outcome::kRuns, "", false, true},
    {"DevZero", [](const std::string&) { return std::string("/dev/zero"); }, Outcome::kRefused,
     "it is not an ordinary file"},
    {"Fifo",
     [](const std::string& f) {
       const std::string path = f + "/pipe.sms";
       EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
       return path;
     },
     Outcome::kRefused, "it is not an ordinary file"},
    {"Missing", [](const std::string& f) { return f + "/no such cartridge.sms"; },
     Outcome::kIgnored},
};

// Test names and failure messages show the row's name rather than its bytes.
void PrintTo(const BadInput& row, std::ostream* os) { *os << row.name; }

class BadInputTest : public ::testing::TestWithParam<BadInput> {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "sms-bad-input-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    if (GetParam().needsNonRoot && geteuid() == 0) {
      GTEST_SKIP() << "running as root, which reads files without read permission; the "
                      "UnreadableEvenByRoot row covers a file that cannot be read";
    }
    goodPath_ = folder_ + "/good.sms";
    WriteFile(goodPath_, CountingCartridge(0x30, kCounterA));
    path_ = GetParam().make(folder_);
  }
  void TearDown() override {
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder_, ignored)) {
      fs::permissions(entry.path(), fs::perms::owner_all, ignored);
    }
    fs::remove_all(folder_, ignored);
  }

  std::string folder_;
  std::string goodPath_;
  std::string path_;
};

// The good cartridge, started as a drop starts it, for kFrames frames; `drop` (if any) is
// dropped at the end of frame kDropFrame, while the cartridge runs.
constexpr uint64_t kFrames = 5;
constexpr uint64_t kDropFrame = 2;

struct DropRun {
  PaletteTable palette{};
  FakePlatform platform;
  PlatformHost host{platform};
  std::optional<Session> session;
  Machine* machine = nullptr;
  bool loopRunningAfter = false;
  uint8_t counterAtDrop = 0;
};

void RunWithDrop(DropRun& run, const std::string& goodPath, const std::string* drop) {
  for (size_t i = 0; i < run.palette.size(); ++i) {
    run.palette[i] = static_cast<uint32_t>(i * 0x030507);
  }
  run.platform.realFiles = true;
  run.platform.frameLimit = kFrames;
  run.platform.inputPending = true;
  run.session.emplace(SessionSetup{.config = {}, .palette = run.palette, .host = &run.host});
  run.machine = &run.session->machine();
  Form1 form(run.platform, *run.machine);
  run.platform.SetHandlers(&form);
  run.platform.onMessages = [&] {
    if (run.platform.presents + 1 != kDropFrame) return;
    run.counterAtDrop = Inside(*run.machine).memory().SystemRam[kCounterA & 0x1FFF];
    if (drop) form.OLEDragDrop({*drop});
  };
  ASSERT_TRUE(form.StartCartridge(goodPath));
  form.MachineTimer();
  run.loopRunningAfter = form.Running();
  run.platform.SetHandlers(nullptr);
  run.platform.onMessages = nullptr;
}

const SegaMapper& Sega(Machine& machine) {
  return *Inside(machine).memory().MapperAs<SegaMapper>();
}

std::vector<uint32_t> Picture(Machine& machine) {
  const uint32_t* pixels = Inside(machine).vdp().FrameBuffer();
  return {pixels, pixels + kScreenWidth * kScreenHeight};
}

TEST_P(BadInputTest, DroppedOntoARunningCartridge) {
  const BadInput& row = GetParam();
  DropRun reference, run;
  RunWithDrop(reference, goodPath_, nullptr);
  RunWithDrop(run, goodPath_, &path_);
  Machine& m = *run.machine;
  Machine& r = *reference.machine;

  EXPECT_EQ(run.platform.presents, kFrames) << "the run loop did not carry on";
  EXPECT_FALSE(run.loopRunningAfter);
  std::vector<std::string> refusals;
  for (const auto& box : run.platform.boxes) {
    if (box.text.rfind("Cannot load", 0) == 0) refusals.push_back(box.text);
  }

  if (row.outcome == Outcome::kRuns) {
    EXPECT_TRUE(refusals.empty()) << refusals.front();
    std::vector<uint8_t> file(fs::file_size(path_));
    std::ifstream(path_, std::ios::binary)
        .read(reinterpret_cast<char*>(file.data()), static_cast<std::streamsize>(file.size()));
    std::vector<uint8_t> image = file;
    image.push_back(0);
    EXPECT_TRUE(Sega(m).RomImage == image) << "RomImage is not the file plus one 0 byte";
    EXPECT_EQ(Sega(m).BankCount, BankCountFor(file.size()));
    const size_t shown = std::min<size_t>(file.size(), kWindowSize);
    EXPECT_TRUE(std::equal(file.begin(), file.begin() + static_cast<ptrdiff_t>(shown),
                           Inside(m).memory().MemoryWindow.begin()));
    if (row.checkCounterB) {
      EXPECT_GT(Inside(m).memory().SystemRam[kCounterB & 0x1FFF], 0)
          << "the new cartridge does not run";
      EXPECT_EQ(Inside(m).memory().SystemRam[kCounterA & 0x1FFF], run.counterAtDrop)
          << "the old cartridge still counts";
    }
    return;
  }

  if (row.outcome == Outcome::kRefused) {
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_EQ(refusals[0].rfind("Cannot load \"" + path_ + "\": ", 0), 0u) << refusals[0];
    EXPECT_NE(refusals[0].find(row.reason), std::string::npos) << refusals[0];
  } else {
    EXPECT_TRUE(run.platform.boxes.empty()) << run.platform.boxes.front().text;
  }
  // The running cartridge went on as if nothing had been dropped.
  EXPECT_GT(Inside(m).memory().SystemRam[kCounterA & 0x1FFF], 0);
  EXPECT_TRUE(Sega(m).RomImage == Sega(r).RomImage);
  EXPECT_TRUE(Inside(m).memory().MemoryWindow == Inside(r).memory().MemoryWindow);
  EXPECT_TRUE(Inside(m).memory().SystemRam == Inside(r).memory().SystemRam) << "work RAM differs";
  EXPECT_EQ(Inside(m).CpuState().pc, Inside(r).CpuState().pc);
  EXPECT_EQ(m.TotalCycles(), r.TotalCycles());
  EXPECT_TRUE(Picture(m) == Picture(r)) << "the picture differs";
}

struct ProgramResult {
  int exitCode = -1;
  bool hung = false;
  std::string out, err;
};

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The user "nobody", whom a root test drops to for what permissions stop only others.
constexpr uid_t kNobody = 65534;

// Whether a process of kNobody can run the program and read its palette, and enter `folder`:
// not in a checkout kept where only root may go.
bool NobodyCanRun(const std::string& folder) {
  const std::string program = std::string(SMS_BINARY_DIR) + "/smsemu";
  const std::string palette = std::string(SMS_BINARY_DIR) + "/sms.pal";
  const pid_t pid = fork();
  if (pid == 0) {
    const bool can = setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0 &&
                     access(program.c_str(), X_OK) == 0 && access(palette.c_str(), R_OK) == 0 &&
                     access(folder.c_str(), X_OK) == 0;
    _exit(can ? 0 : 1);
  }
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

// Runs the real program with `args`, standard input empty, standard output into `outPath`
// (a file in `folder` by default), as the user `runAs` when given (the test runs as root).
// A run that outlives `limit` is killed and counts as a hang.
ProgramResult RunProgram(const std::vector<std::string>& args, const std::string& folder,
                         std::chrono::seconds limit, std::string outPath = "",
                         std::optional<uid_t> runAs = std::nullopt) {
  const std::string program = std::string(SMS_BINARY_DIR) + "/smsemu";
  if (outPath.empty()) outPath = folder + "/stdout.txt";
  const std::string errPath = folder + "/stderr.txt";
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  for (std::string& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);

  ProgramResult result;
  pid_t pid = 0;
  if (runAs) {
    // fork rather than posix_spawn, to give up root between the two; the files are opened
    // first, as root, and only what is safe after a fork runs in the child.
    const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    pid = in >= 0 && out >= 0 && err >= 0 ? fork() : -1;
    if (pid == 0) {
      if (dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 || setgroups(0, nullptr) != 0 ||
          setgid(*runAs) != 0 || setuid(*runAs) != 0) {
        _exit(126);
      }
      execve(program.c_str(), cargv.data(), environ);
      _exit(127);
    }
    for (int fd : {in, out, err}) {
      if (fd >= 0) close(fd);
    }
    if (pid < 0) {
      result.err = "cannot start " + program;
      return result;
    }
  } else {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    const int spawned =
        posix_spawn(&pid, program.c_str(), &actions, nullptr, cargv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      result.err = "cannot start " + program;
      return result;
    }
  }
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      result.hung = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!result.hung) result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  if (outPath.rfind(folder, 0) == 0) result.out = Slurp(outPath);
  result.err = Slurp(errPath);
  return result;
}

TEST_P(BadInputTest, GivenOnTheCommandLine) {
  const BadInput& row = GetParam();
  ASSERT_TRUE(fs::exists(std::string(SMS_BINARY_DIR) + "/smsemu"));
  const ProgramResult r =
      RunProgram({"--headless", "--frames", "5", path_}, folder_, std::chrono::seconds(60));
  ASSERT_FALSE(r.hung) << "smsemu did not end within a minute";
  const std::string context = "exit " + std::to_string(r.exitCode) + "\nstdout: " + r.out +
                              "\nstderr: " + r.err.substr(0, 2000);
  switch (row.outcome) {
    case Outcome::kRuns:
      EXPECT_EQ(r.exitCode, 0) << context;
      EXPECT_EQ(r.out.rfind("frames=5 cycles=", 0), 0u) << context;
      EXPECT_EQ(r.err.find("Cannot load"), std::string::npos) << context;
      break;
    case Outcome::kRefused:
      EXPECT_EQ(r.exitCode, 1) << context;
      EXPECT_EQ(r.out, "") << context;
      EXPECT_NE(r.err.find("message: Cannot load \"" + path_ + "\": " + row.reason),
                std::string::npos)
          << context;
      // The box said what is there; the closing line must not call it missing.
      EXPECT_NE(r.err.find("smsemu: cannot start the cartridge '" + path_ + "'\n"),
                std::string::npos)
          << "the closing line contradicts the box: something is there, only not a cartridge\n"
          << context;
      break;
    case Outcome::kIgnored:
      EXPECT_EQ(r.exitCode, 1) << context;
      EXPECT_NE(r.err.find("smsemu: cannot start the cartridge '" + path_ + "': no such file"),
                std::string::npos)
          << context;
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, BadInputTest, ::testing::ValuesIn(kBadInputs),
                         [](const ::testing::TestParamInfo<BadInput>& info) {
                           return std::string(info.param.name);
                         });

struct BadOutput {
  const char* name;
  // The arguments after "--headless --frames 2", given the folder, the cartridge in it and a
  // state of that cartridge.
  std::function<std::vector<std::string>(const std::string& folder, const std::string& cartridge,
                                         const std::string& state)>
      args;
  const char* reason;        // part of the line on standard error
  const char* out = "";      // where standard output goes; "" for a file of the test's
  bool refusedEarly = true;  // refused before the first frame: no summary line
  // Run as an ordinary user (root's rights pass every permission); the row is skipped where
  // the test cannot drop root's rights.
  bool unprivileged = false;
};

// Folders of battery saves the program cannot use: each ends (no search for a free name
// without end) with a message, and the RAM the cartridge wrote is not kept, so the run
// fails.
std::vector<std::string> SaveDir(const std::string& folder) {
  return {"--battery", "--save-dir", folder};
}
constexpr bool kAfterTheRun = false;
constexpr bool kUnprivileged = true;

const BadOutput kBadOutputs[] = {
    {"ScreenshotIntoAFifo",
     [](const std::string& f, const std::string&, const std::string&) {
       EXPECT_EQ(mkfifo((f + "/shot.png").c_str(), 0600), 0);
       return std::vector<std::string>{"--screenshot", f + "/shot.png"};
     },
     "it is not an ordinary file"},
    {"ScreenshotOntoADevice",
     [](const std::string&, const std::string&, const std::string&) {
       return std::vector<std::string>{"--screenshot", "/dev/full"};
     },
     "cannot write the screenshot '/dev/full': it is not an ordinary file"},
    {"ScreenshotOntoAFolder",
     [](const std::string& f, const std::string&, const std::string&) {
       return std::vector<std::string>{"--screenshot", f};
     },
     "it is a folder, not a file"},
    {"ScreenshotInAMissingFolder",
     [](const std::string& f, const std::string&, const std::string&) {
       return std::vector<std::string>{"--screenshot", f + "/none/shot.png"};
     },
     "there is no folder '"},
    {"ScreenshotOverTheCartridge",
     [](const std::string&, const std::string& cartridge, const std::string&) {
       return std::vector<std::string>{"--screenshot", cartridge};
     },
     "which this run reads"},
    {"ScreenshotOverTheCartridgeThroughALink",
     [](const std::string& f, const std::string& cartridge, const std::string&) {
       fs::create_symlink(cartridge, f + "/link.png");
       return std::vector<std::string>{"--screenshot", f + "/link.png"};
     },
     "which this run reads"},
    {"ScreenshotOverTheLoadedState",
     [](const std::string&, const std::string&, const std::string& state) {
       return std::vector<std::string>{"--load-state", state, "--screenshot", state};
     },
     "which this run reads"},
    {"StateOverTheCartridge",
     [](const std::string&, const std::string& cartridge, const std::string&) {
       return std::vector<std::string>{"--save-state", "1:" + cartridge};
     },
     "cannot write the state '"},
    {"StateIntoAFifo",
     [](const std::string& f, const std::string&, const std::string&) {
       EXPECT_EQ(mkfifo((f + "/later.state").c_str(), 0600), 0);
       return std::vector<std::string>{"--save-state", "2:" + f + "/later.state"};
     },
     "it is not an ordinary file"},
    {"SummaryIntoAFullDevice",
     [](const std::string&, const std::string&, const std::string&) {
       return std::vector<std::string>{};
     },
     "cannot write the summary to standard output: No space left on device", "/dev/full", false},
    // The battery save's folder.
    {"BatterySaveInASymbolicLinkLoop",
     [](const std::string& f, const std::string&, const std::string&) {
       fs::create_directory_symlink("loop", f + "/loop");
       return SaveDir(f + "/loop");
     },
     "cannot be read: Too many levels of symbolic links", "", kAfterTheRun},
    {"BatterySaveNameTooLong",
     [](const std::string& f, const std::string&, const std::string&) {
       return SaveDir(f + "/" + std::string(300, 'n'));
     },
     "cannot be read: File name too long", "", kAfterTheRun},
    {"BatterySaveInAFolderThatCannotBeSearched",
     [](const std::string& f, const std::string&, const std::string&) {
       fs::create_directory(f + "/locked");
       fs::permissions(f + "/locked", fs::perms::owner_read | fs::perms::others_read);
       fs::permissions(f, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
       return SaveDir(f + "/locked");
     },
     "cannot be read: Permission denied", "", kAfterTheRun, kUnprivileged},
    {"BatterySaveFolderIsAFile",
     [](const std::string&, const std::string& cartridge, const std::string&) {
       return SaveDir(cartridge);
     },
     "the battery save '", "", kAfterTheRun},
    // Outputs over the battery save, which the next run would find damaged.
    {"WavOverTheBatterySave",
     [](const std::string& f, const std::string&, const std::string&) {
       fs::create_directory(f + "/saves");
       WriteFile(f + "/saves/game.sav", Noise(100));
       std::vector<std::string> args = SaveDir(f + "/saves");
       args.insert(args.end(), {"--wav", f + "/saves/game.sav"});
       return args;
     },
     "it is the battery save '"},
    {"ScreenshotOverTheBatterySaveSpelledAnotherWay",
     [](const std::string& f, const std::string&, const std::string&) {
       fs::create_directory(f + "/saves");
       WriteFile(f + "/saves/game.sav", Noise(100));
       std::vector<std::string> args = SaveDir(f + "/saves");
       args.insert(args.end(), {"--screenshot", f + "/saves/../saves/./game.sav"});
       return args;
     },
     "it is the battery save '"},
    {"StateOverTheBatterySaveThroughALink",
     [](const std::string& f, const std::string&, const std::string&) {
       fs::create_directory(f + "/saves");
       WriteFile(f + "/saves/game.sav", Noise(100));
       fs::create_symlink("saves/game.sav", f + "/link.state");
       std::vector<std::string> args = SaveDir(f + "/saves");
       args.insert(args.end(), {"--save-state", "1:" + f + "/link.state"});
       return args;
     },
     "it is the battery save '"},
    {"WavOverADamagedSaveKeptAside",
     [](const std::string& f, const std::string&, const std::string&) {
       fs::create_directory(f + "/saves");
       WriteFile(f + "/saves/game.sav.bad", Noise(100));
       std::vector<std::string> args = SaveDir(f + "/saves");
       args.insert(args.end(), {"--wav", f + "/saves/game.sav.bad"});
       return args;
     },
     "keeps its own files under such names"},
    {"WavOverABatterySaveNotMadeYet",
     [](const std::string& f, const std::string&, const std::string&) {
       return std::vector<std::string>{"--battery", "--save-beside-rom", "--wav", f + "/game.sav"};
     },
     "it is the battery save '"},
    // Two outputs to one file: only the last would survive.
    {"ScreenshotAndWavToOneFile",
     [](const std::string& f, const std::string&, const std::string&) {
       return std::vector<std::string>{"--screenshot", f + "/out", "--wav", f + "/out"};
     },
     "cannot write the WAV file '"},
    {"TwoStatesToOneFileSpelledAnotherWay",
     [](const std::string& f, const std::string&, const std::string&) {
       return std::vector<std::string>{"--save-state", "1:" + f + "/a.state", "--save-state",
                                       "2:" + f + "/./a.state"};
     },
     "goes to the same file"},
    {"StateAndWavToOneFileThroughAHardLink",
     [](const std::string& f, const std::string&, const std::string&) {
       WriteFile(f + "/old.wav", Noise(100));
       fs::create_hard_link(f + "/old.wav", f + "/other.name");
       return std::vector<std::string>{"--save-state", "2:" + f + "/other.name", "--wav",
                                       f + "/old.wav"};
     },
     "goes to the same file"},
    // A state of a frame the run does not run would never be written.
    {"StateOfAFrameAfterTheLast",
     [](const std::string& f, const std::string&, const std::string&) {
       return std::vector<std::string>{"--save-state", "99:" + f + "/late.state"};
     },
     "this run runs frames 1 to 2, not frame 99"},
    {"StateOfAFrameBeforeTheLoadedOne",
     [](const std::string& f, const std::string&, const std::string& state) {
       return std::vector<std::string>{"--load-state", state, "--save-state",
                                       "1:" + f + "/early.state"};
     },
     "this run runs frames 2 to 3, not frame 1"},
    {"UsageIntoAFullDevice",
     [](const std::string&, const std::string&, const std::string&) {
       return std::vector<std::string>{"--help"};
     },
     "cannot write the usage text to standard output", "/dev/full"},
};

void PrintTo(const BadOutput& row, std::ostream* os) { *os << row.name; }

class BadOutputTest : public ::testing::TestWithParam<BadOutput> {
 protected:
  TempFolder folder_{"sms-bad-output"};
};

// What is in the folder, every file's bytes included, but for the program's standard output
// and error: the same before and after a run that ends in status 1 means it wrote nothing.
std::map<std::string, std::string> FolderContents(const std::string& folder) {
  std::map<std::string, std::string> contents;
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = it->path().lexically_relative(folder).string();
    if (name == "stdout.txt" || name == "stderr.txt") continue;
    const fs::file_status status = it->symlink_status();
    std::string& what = contents[name];
    what = "type " + std::to_string(static_cast<int>(status.type()));
    if (status.type() == fs::file_type::regular) what += ": " + Slurp(it->path().string());
    if (status.type() == fs::file_type::symlink)
      what += ": " + fs::read_symlink(it->path()).string();
  }
  return contents;
}

TEST_P(BadOutputTest, EndsWithStatusOneAndTheReason) {
  const BadOutput& row = GetParam();
  const std::string& f = folder_.path();
  // The counting cartridge, which first writes a byte to its RAM: a battery save is due.
  std::vector<uint8_t> bytes = {0x3E, 0x08, 0x32, 0xFC, 0xFF,   // ld a,8; ld (0xFFFC),a: RAM
                                0x3E, 0x01, 0x32, 0x00, 0x80};  // ld a,1; ld (0x8000),a
  for (uint8_t b : CountingCartridge(0x30, kCounterA)) bytes.push_back(b);
  const std::string cartridge = folder_.Write("game.sms", bytes);
  const std::string state = f + "/start.state";
  const ProgramResult made =
      RunProgram({"--headless", "--frames", "1", "--save-state", "1:" + state, cartridge}, f,
                 std::chrono::seconds(60));
  ASSERT_EQ(made.exitCode, 0) << made.err;

  std::vector<std::string> args = {"--headless", "--frames", "2"};
  for (const std::string& arg : row.args(f, cartridge, state)) args.push_back(arg);
  args.push_back(cartridge);
  std::optional<uid_t> runAs;
  if (row.unprivileged && geteuid() == 0) {
    if (!NobodyCanRun(f)) {
      GTEST_SKIP() << "running as root, and a process of user " << kNobody
                   << " (nobody) cannot run " << SMS_BINARY_DIR
                   << "/smsemu here: the row needs an ordinary user's rights; the symbolic "
                      "link loop and name rows cover a folder the program cannot look into";
    }
    runAs = kNobody;
  }
  const auto before = FolderContents(f);
  const ProgramResult r = RunProgram(args, f, std::chrono::seconds(60), row.out, runAs);
  ASSERT_FALSE(r.hung) << "smsemu did not end within a minute";
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find("smsemu: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(row.reason), std::string::npos) << r.err;
  if (row.refusedEarly) {
    EXPECT_EQ(r.out, "") << "refused only after the run";
  }
  // Nothing written, moved or removed: the cartridge, the state, a battery save.
  const auto after = FolderContents(f);
  std::string changed;
  for (const auto& [name, what] : before) {
    if (!after.contains(name))
      changed += " " + name + " (gone)";
    else if (after.at(name) != what)
      changed += " " + name + " (changed)";
  }
  for (const auto& [name, what] : after) {
    if (!before.contains(name)) changed += " " + name + " (new)";
  }
  EXPECT_EQ(changed, "") << r.err;
}

INSTANTIATE_TEST_SUITE_P(Table, BadOutputTest, ::testing::ValuesIn(kBadOutputs),
                         [](const ::testing::TestParamInfo<BadOutput>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace sms
