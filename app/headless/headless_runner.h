// The headless runner: the console without a window, for tests, benchmarks, CI and batch
// runs. It loads the palette and the cartridge as the window would, then calls RunFrame
// frame after frame, unpaced, applying scripted key holds between frames, writing save
// states after the frames that ask for one, and at the end prints one summary line,
// "frames=N cycles=C seconds=S fps=F", and writes the screenshot. With --wav each frame's
// sound is appended to a WAV file as the frame ends: emulated time, not the host's, so the
// same run gives the same bytes.
//
// Output files are checked before the first frame and written whole (app/common/output_file.h); a
// path that cannot take its file, a failed write, and a summary that standard output did not
// take all end the run with exit status 1 and a line on standard error saying why.
//
// Frames are the machine's own: a run that starts from a loaded state goes on counting from
// the state's frame, and --hold and --save-state name those numbers; --frames counts the
// frames of this run.
//
// Usage:
//   HeadlessPlatform platform(&std::cerr, &stopFlag);
//   int exitCode = RunHeadless(platform, options, &stopFlag);
#pragma once

#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include "app/common/command_line.h"
#include "platform/platform.h"

namespace sms {

// The key events of the holds, by frame end. Frame end k comes after frame k has run and
// before frame k + 1 (frame end 0 is before the first frame): the releases of holds whose
// last frame is k go first, then the presses of holds whose first frame is k + 1. So frames A
// to B run with a hold's keys down.
struct KeyEvent {
  bool down = false;
  int keyCode = 0;
  bool operator==(const KeyEvent&) const = default;
};
std::vector<KeyEvent> KeyEventsAt(const std::vector<KeyHold>& holds, uint64_t frameEnd);

// Runs the console as `options` asks. Message boxes go to platform.MessageBox; the run stops
// early once *stop is non-zero (checked between frames, and inside a frame by a platform
// whose MessageBox throws ProgramEnd once it is set). Returns the exit code.
int RunHeadless(Platform& platform, const CommandLine& options,
                const volatile std::sig_atomic_t* stop);

}  // namespace sms
