// A minimal libretro front end for the tests: it loads a core with dlopen and drives it
// through the retro_* functions alone, as RetroArch would. It answers the environment calls
// a core makes (log, pixel format, system folder, options), keeps the last picture, counts
// the sound, holds RetroPad buttons, and records the core's log.
//
// One front end at a time: the core's callbacks are plain C functions, which find it
// through a global.
//
// Usage:
//   LibretroFrontend frontend(SMS_LIBRETRO_CORE);
//   ASSERT_TRUE(frontend.LoadContent(bytes));
//   frontend.Hold(0, RETRO_DEVICE_ID_JOYPAD_RIGHT, true);
//   frontend.Run();   // one frame; frontend.picture holds it
#pragma once

#include <dlfcn.h>
#include <libretro.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace sms::test {

class LibretroFrontend {
 public:
  // The core's entry points.
  struct Api {
    unsigned (*api_version)();
    void (*set_environment)(retro_environment_t);
    void (*set_video_refresh)(retro_video_refresh_t);
    void (*set_audio_sample)(retro_audio_sample_t);
    void (*set_audio_sample_batch)(retro_audio_sample_batch_t);
    void (*set_input_poll)(retro_input_poll_t);
    void (*set_input_state)(retro_input_state_t);
    void (*init)();
    void (*deinit)();
    void (*get_system_info)(retro_system_info*);
    void (*get_system_av_info)(retro_system_av_info*);
    unsigned (*get_region)();
    bool (*load_game)(const retro_game_info*);
    void (*unload_game)();
    void (*reset)();
    void (*run)();
    size_t (*serialize_size)();
    bool (*serialize)(void*, size_t);
    bool (*unserialize)(const void*, size_t);
    void* (*get_memory_data)(unsigned);
    size_t (*get_memory_size)(unsigned);
  };

  // What the front end answers and what it got.
  std::map<std::string, std::string> options;      // key -> value the player chose
  std::map<std::string, std::string> coreOptions;  // key -> "label; values", as declared
  std::string systemFolder;                        // empty: the front end has none
  bool takesXrgb8888 = true;
  bool optionsUpdated = false;

  std::vector<uint32_t> picture;  // the last frame, 0x00RRGGBB, width x height
  unsigned width = 0, height = 0;
  size_t pitch = 0;
  int pictures = 0;                  // video refreshes so far
  size_t audioFrames = 0;            // stereo sample pairs delivered so far
  std::vector<size_t> audioBatches;  // pairs per batch
  int audioPeak = 0;                 // the largest sample magnitude delivered so far
  int pixelFormat = -1;
  std::vector<std::string> log;       // "LEVEL text"
  std::vector<std::string> messages;  // on-screen notices

  Api api{};

  explicit LibretroFrontend(const std::string& corePath) {
    handle_ = dlopen(corePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) throw std::runtime_error(std::string("dlopen: ") + dlerror());
    Resolve(api.api_version, "retro_api_version");
    Resolve(api.set_environment, "retro_set_environment");
    Resolve(api.set_video_refresh, "retro_set_video_refresh");
    Resolve(api.set_audio_sample, "retro_set_audio_sample");
    Resolve(api.set_audio_sample_batch, "retro_set_audio_sample_batch");
    Resolve(api.set_input_poll, "retro_set_input_poll");
    Resolve(api.set_input_state, "retro_set_input_state");
    Resolve(api.init, "retro_init");
    Resolve(api.deinit, "retro_deinit");
    Resolve(api.get_system_info, "retro_get_system_info");
    Resolve(api.get_system_av_info, "retro_get_system_av_info");
    Resolve(api.get_region, "retro_get_region");
    Resolve(api.load_game, "retro_load_game");
    Resolve(api.unload_game, "retro_unload_game");
    Resolve(api.reset, "retro_reset");
    Resolve(api.run, "retro_run");
    Resolve(api.serialize_size, "retro_serialize_size");
    Resolve(api.serialize, "retro_serialize");
    Resolve(api.unserialize, "retro_unserialize");
    Resolve(api.get_memory_data, "retro_get_memory_data");
    Resolve(api.get_memory_size, "retro_get_memory_size");
    current_ = this;
    // The order RetroArch keeps: environment first, then the rest, then init.
    api.set_environment(&Environment);
    api.set_video_refresh(&Video);
    api.set_audio_sample(&Sample);
    api.set_audio_sample_batch(&Batch);
    api.set_input_poll(&Poll);
    api.set_input_state(&State);
    api.init();
  }

  ~LibretroFrontend() {
    if (loaded_) api.unload_game();
    api.deinit();
    current_ = nullptr;
    dlclose(handle_);
  }
  LibretroFrontend(const LibretroFrontend&) = delete;
  LibretroFrontend& operator=(const LibretroFrontend&) = delete;

  void* Symbol(const char* name) const { return dlsym(handle_, name); }

  bool Load(const retro_game_info* game) {
    if (loaded_) api.unload_game();
    loaded_ = api.load_game(game);
    return loaded_;
  }
  bool LoadContent(const std::vector<uint8_t>& bytes, const char* path = "content.sms") {
    const retro_game_info game{path, bytes.data(), bytes.size(), nullptr};
    return Load(&game);
  }

  void Hold(unsigned port, unsigned id, bool down) {
    if (down) {
      held_[port] |= 1u << id;
    } else {
      held_[port] &= ~(1u << id);
    }
  }
  void ReleaseAll() { held_[0] = held_[1] = 0; }

  void Run() {
    polled_ = false;
    api.run();
  }
  bool Polled() const { return polled_; }

  std::vector<uint8_t> Serialize() {
    std::vector<uint8_t> state(api.serialize_size());
    if (!api.serialize(state.data(), state.size())) state.clear();
    return state;
  }
  bool Unserialize(const std::vector<uint8_t>& state) {
    return api.unserialize(state.data(), state.size());
  }

  uint8_t* Memory(unsigned id) const { return static_cast<uint8_t*>(api.get_memory_data(id)); }

  bool Logged(const std::string& level, const std::string& text) const {
    for (const std::string& line : log) {
      if (line.rfind(level + " ", 0) == 0 && line.find(text) != std::string::npos) return true;
    }
    return false;
  }

 private:
  template <class F>
  void Resolve(F& function, const char* name) {
    void* symbol = dlsym(handle_, name);
    if (!symbol) throw std::runtime_error(std::string("the core lacks ") + name);
    function = reinterpret_cast<F>(symbol);
  }

  static bool Environment(unsigned command, void* data) {
    LibretroFrontend& f = *current_;
    switch (command) {
      case RETRO_ENVIRONMENT_GET_LOG_INTERFACE:
        static_cast<retro_log_callback*>(data)->log = &Log;
        return true;
      case RETRO_ENVIRONMENT_SET_PIXEL_FORMAT:
        if (!f.takesXrgb8888) return false;
        f.pixelFormat = *static_cast<const retro_pixel_format*>(data);
        return true;
      case RETRO_ENVIRONMENT_GET_SYSTEM_DIRECTORY:
        *static_cast<const char**>(data) =
            f.systemFolder.empty() ? nullptr : f.systemFolder.c_str();
        return true;
      case RETRO_ENVIRONMENT_SET_VARIABLES:
        for (auto* v = static_cast<const retro_variable*>(data); v->key; ++v) {
          f.coreOptions[v->key] = v->value;
        }
        return true;
      case RETRO_ENVIRONMENT_GET_VARIABLE: {
        auto* v = static_cast<retro_variable*>(data);
        auto found = f.options.find(v->key);
        v->value = found == f.options.end() ? nullptr : found->second.c_str();
        return found != f.options.end();
      }
      case RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE:
        *static_cast<bool*>(data) = f.optionsUpdated;
        f.optionsUpdated = false;
        return true;
      case RETRO_ENVIRONMENT_SET_MESSAGE:
        f.messages.push_back(static_cast<const retro_message*>(data)->msg);
        return true;
      case RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS: return true;
      default: return false;
    }
  }

  static void Log(retro_log_level level, const char* format, ...) {
    static const char* const kLevels[] = {"DEBUG", "INFO", "WARN", "ERROR"};
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::string line = std::string(kLevels[level & 3]) + " " + text;
    if (!line.empty() && line.back() == '\n') line.pop_back();
    current_->log.push_back(line);
  }

  static void Video(const void* data, unsigned width, unsigned height, size_t pitch) {
    LibretroFrontend& f = *current_;
    ++f.pictures;
    f.width = width;
    f.height = height;
    f.pitch = pitch;
    if (!data) return;  // a repeated frame
    f.picture.resize(size_t{width} * height);
    for (unsigned y = 0; y < height; ++y) {
      const auto* row =
          reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(data) + y * pitch);
      // XRGB8888: the top byte is the front end's to ignore.
      for (unsigned x = 0; x < width; ++x) f.picture[size_t{y} * width + x] = row[x] & 0xFFFFFF;
    }
  }

  static void Sample(int16_t, int16_t) { ++current_->audioFrames; }
  static size_t Batch(const int16_t* data, size_t frames) {
    for (size_t i = 0; i < 2 * frames; ++i) {
      current_->audioPeak = std::max(current_->audioPeak, std::abs(int{data[i]}));
    }
    current_->audioFrames += frames;
    current_->audioBatches.push_back(frames);
    return frames;
  }
  static void Poll() { current_->polled_ = true; }
  static int16_t State(unsigned port, unsigned device, unsigned index, unsigned id) {
    if (port > 1 || device != RETRO_DEVICE_JOYPAD || index != 0 || id > 15) return 0;
    return (current_->held_[port] >> id) & 1;
  }

  static inline LibretroFrontend* current_ = nullptr;
  void* handle_ = nullptr;
  bool loaded_ = false;
  bool polled_ = false;
  uint32_t held_[2] = {0, 0};
};

}  // namespace sms::test
