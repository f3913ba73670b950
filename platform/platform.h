// The services the emulator's shell needs from the desktop: one window with keyboard, file
// drops and a close box, modal message boxes, a beep, a millisecond clock, a sleep, the
// presentation of a finished 256 x 192 frame, live sound, and file access. The console itself
// sees none of this (it has its own narrow ConsoleHost, bus/console_host.h).
//
// Two implementations exist: SdlPlatform (platform/sdl/) for the desktop window, whose message
// boxes let the window's events run while they are open, and HeadlessPlatform
// (platform/headless/), whose message boxes are lines on standard error, for the headless
// runner. Every service but the message box has a quiet default, so a platform
// or a test double overrides only what it provides. Nothing outside platform/ includes SDL.
//
// The file services (ExecutableFolder, FileExists, ReadFile, ReadFilePrefix, WriteFile) are
// the same for both and live in platform/files.cpp; a test double may override them.
//
// Usage:
//   HeadlessPlatform platform;             // platform/headless/headless_platform.h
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

// Further keys the player's set uses (see app/player/player.h); the window's six keys above are the
// only ones the console as specified knows.
inline constexpr int kVkTab = 9;
inline constexpr int kVkReturn = 13;
inline constexpr int kVkAlt = 18;
inline constexpr int kVkPause = 19;
inline constexpr int kVkF5 = 116;
inline constexpr int kVkF6 = 117;
inline constexpr int kVkF7 = 118;
inline constexpr int kVkF8 = 119;
inline constexpr int kVkF11 = 122;
inline constexpr int kVkF12 = 123;

// A game controller's state as GamepadChanged reports it: bit set while held (the joypad's
// own layout in bits 0-5, active high), plus Start.
inline constexpr uint8_t kPadUp = 0x01;
inline constexpr uint8_t kPadDown = 0x02;
inline constexpr uint8_t kPadLeft = 0x04;
inline constexpr uint8_t kPadRight = 0x08;
inline constexpr uint8_t kPadButton1 = 0x10;
inline constexpr uint8_t kPadButton2 = 0x20;
inline constexpr uint8_t kPadStart = 0x40;

// How the player's window shows the picture (Platform::SetWindowMode). The default is the
// window as specified: 256 x 192, 1:1, fixed.
struct WindowMode {
  int scale = 1;            // the picture's size in the window at start, 1-8
  bool fitScreen = false;   // instead: the largest scale that fits the screen
  bool resizable = false;   // resizable, the picture kept integer-scaled and letterboxed
  bool fullscreen = false;  // start fullscreen
  bool operator==(const WindowMode&) const = default;
};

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
  // Game controller `pad` (0 the first connected, 1 the second) now holds `held` (kPad* bits);
  // only after Platform::EnableGamepads.
  virtual void GamepadChanged(int pad, uint8_t held) {
    (void)pad;
    (void)held;
  }
};

// Thrown out of MessageBox when the program was asked to end while the box was open (the
// window's close box, SIGTERM, SIGINT, SIGHUP). The box may sit deep inside a frame whose end is
// thousands of boxes away, so the program ends by unwinding from there; the outermost loop of
// the front end catches it (nothing else may), and destructors run on the way. Not a
// std::exception, so that no handler meant for errors takes it.
struct ProgramEnd {};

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

  // Modal box with an OK button. No title means the application's default title. While it is
  // open the window's events may run their handlers, nested in this call; when one of them
  // (or a stop signal) ends the program, the call throws ProgramEnd instead of returning.
  virtual void MessageBox(const std::string& text, const std::optional<std::string>& title,
                          bool errorIcon) = 0;
  // Writes out whatever the message boxes still hold back (a count of folded repeats). Called
  // once a run is over.
  virtual void FlushMessages() {}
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
  // The part of a 256-wide frame a screen shows: `width` x `height` pixels from column
  // `left` of row `top` (the Game Gear's 160 x 144 from 48, 24). A platform that shows only
  // whole rows shows rows from `top` on.
  virtual void PresentPart(const uint32_t* frame, int left, int top, int width, int height) {
    (void)left;
    (void)width;
    PresentRows(frame + static_cast<ptrdiff_t>(top) * 256, height);
  }

  // Live sound (--sound). OpenAudio starts the audio output for frames whose sound comes at
  // `expectedPace` samples a second of real time; without a device it says so in one line on
  // standard error and returns false, and the program runs on silent. PushAudio hands over one
  // frame's sound (48 kHz mono, 16-bit, in emulated time) once a frame. The output is silent
  // while a message box is open and fades out before the platform goes.
  virtual bool OpenAudio(double expectedPace) {
    (void)expectedPace;
    return false;
  }
  virtual void PushAudio(std::span<const int16_t> samples) { (void)samples; }

  // The Machine timer: 30 ms ticks delivered through WindowEvents::MachineTimer.
  virtual void EnableMachineTimer() {}

  // The player's window: how it shows the picture (called before ShowWindow), fullscreen on
  // and off, a caption for messages, and game controllers with hot-plug (after ShowWindow;
  // returns why the mapping file could not be read, or an empty string). The defaults keep
  // the window as specified.
  virtual void SetWindowMode(const WindowMode& mode) { (void)mode; }
  virtual void ToggleFullscreen() {}
  virtual void SetTitle(const std::string& title) { (void)title; }
  virtual std::string EnableGamepads(const std::string& mappingFile) {
    (void)mappingFile;
    return {};
  }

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
