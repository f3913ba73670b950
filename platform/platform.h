// The services the emulator's shell needs from the desktop: one window with keyboard, file
// drops and a close box, modal message boxes, a beep, a millisecond clock, a sleep, the
// presentation of a finished 256 x 192 frame, and file access. The console itself sees none
// of this (it has its own narrow ConsoleHost, bus/console_host.h).
//
// Two implementations exist: SdlPlatform (platform/sdl/) for the desktop window, and
// HeadlessPlatform (platform/headless/), whose message boxes are lines on standard error, for
// the headless runner. Every service but the message box has a quiet default, so a platform
// or a test double overrides only what it provides. Nothing outside platform/ includes SDL.
//
// The file services (ExecutableFolder, FileExists, ReadFile, ReadFilePrefix, WriteFile) are
// the same for both and live in platform/files.cpp; a test double may override them.
//
// Usage:
//   auto platform = MakeHeadlessPlatform(options);   // platform/headless/headless_platform.h
//   platform->SetHandlers(&form);          // Form1 receives KeyDown, KeyUp, drops, Unload, ticks
//   platform->MessageBox("text", std::nullopt, false);
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace sms {

inline constexpr int kScreenWidth = 256;
inline constexpr int kScreenHeight = 192;

// The window's caption and the title of every message box that has none of its own.
inline constexpr const char* kApplicationTitle = "Sega Master System Emulator";

// Virtual-key codes the window hands to KeyDown/KeyUp (the codes of the desktop we emulate).
inline constexpr int kVkLeft = 37;
inline constexpr int kVkUp = 38;
inline constexpr int kVkRight = 39;
inline constexpr int kVkDown = 40;
inline constexpr int kVkX = 88;
inline constexpr int kVkZ = 90;

// The window's event handlers. Each runs to completion on the one thread, nested inside
// whatever called ProcessMessages (the run loop) or RunEventLoop (the idle window).
class WindowEvents {
 public:
  virtual ~WindowEvents() = default;
  virtual void KeyDown(int keyCode) = 0;
  virtual void KeyUp(int keyCode) = 0;
  // The paths of the dropped files, in order; may be empty (a drop that carried no file).
  virtual void OLEDragDrop(const std::vector<std::string>& paths) = 0;
  virtual void Unload() = 0;
  // A tick of the Machine timer (every 30 ms while enabled).
  virtual void MachineTimer() = 0;
};

struct FileData {
  std::vector<uint8_t> bytes;
  std::string error;     // empty on success; otherwise why the file could not be read
  bool missing = false;  // nothing at all exists under the path (error says so too)
  bool ok() const { return error.empty(); }
};

class Platform {
 public:
  virtual ~Platform() = default;

  void SetHandlers(WindowEvents* handlers) { handlers_ = handlers; }

  // Shows the 256 x 192 window (black until the first Present). Returns false, after one
  // clear line on standard error, when no window can be opened.
  virtual bool ShowWindow() { return true; }

  // Modal box with an OK button. No title means the application's default title.
  virtual void MessageBox(const std::string& text, const std::optional<std::string>& title,
                          bool errorIcon) = 0;
  virtual void Beep() {}

  // True when keyboard, mouse-button input or a close request waits.
  virtual bool InputPending() { return false; }
  // Handles every waiting event through the handlers, nested, before returning.
  virtual void ProcessMessages() {}

  virtual uint32_t Milliseconds() { return 0; }  // wraps at 2^32; take differences unsigned
  virtual void Sleep(uint32_t ms) { (void)ms; }

  // Shows rows 0-191 of a 256-wide frame of 0x00RRGGBB pixels (blue in bits 0-7), top row first.
  virtual void Present(const uint32_t* pixels) { (void)pixels; }
  // The same for a picture of `height` rows: 192, or 224 in the real video chip's 224-line
  // mode. A platform that shows only 192 rows shows the top ones.
  virtual void PresentRows(const uint32_t* pixels, int height) {
    (void)height;
    Present(pixels);
  }

  // The Machine timer: 30 ms ticks delivered through WindowEvents::MachineTimer.
  virtual void EnableMachineTimer() {}

  // Idle loop of the window: waits for events and ticks, dispatching them, until the program
  // is asked to end. Returns the process exit code.
  virtual int RunEventLoop() { return 0; }

  // Ends the program: every loop of the shell stops at its next check and main returns.
  void EndProgram() { endRequested_ = true; }
  bool EndRequested() const { return endRequested_; }

  // The folder of the running program, without a trailing slash.
  virtual std::string ExecutableFolder();
  virtual bool FileExists(const std::string& path);  // ordinary files only, not folders
  // The whole file. Anything but an ordinary file (a folder, a FIFO, a device) and a file over
  // maxBytes are refused without being read, so a read never blocks.
  virtual FileData ReadFile(const std::string& path, size_t maxBytes);
  // The first `count` bytes of an ordinary file of any length (fewer when it is shorter).
  virtual FileData ReadFilePrefix(const std::string& path, size_t count);
  // Replaces the file (or makes it) with `bytes` at once: written under a temporary name
  // beside it, then renamed, so a failure leaves the old file as it was. Something that is
  // not an ordinary file (a folder, a FIFO, a device) is refused without opening it. Returns
  // why it failed, or an empty string.
  virtual std::string WriteFile(const std::string& path, std::span<const uint8_t> bytes);

 protected:
  WindowEvents* handlers_ = nullptr;
  bool endRequested_ = false;
};

}  // namespace sms
