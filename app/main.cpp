/*
 * Starts sms::Main with the SDL platform factory, or none without SDL.
 */
#include "app/shell.h"

#if SMS_WITH_SDL
#include "platform/sdl/sdl_platform.h"
#endif

int main(int argc, char** argv) {
#if SMS_WITH_SDL
  return sms::Main(argc, argv, sms::MakeSdlPlatform);
#else
  return sms::Main(argc, argv, nullptr);
#endif
}
