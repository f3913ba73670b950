// Writes the state fuzzer's seeds into the folder given: states of its fixed cartridge after
// a few different numbers of frames, each as a whole file and as a body alone (the two input
// forms of fuzz/state_input.h).
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/state_input.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sms_fuzz_state_seeds FOLDER\n");
    return 2;
  }
  for (int frames : {0, 1, 4, 9}) {
    const std::vector<uint8_t> state = sms::fuzz::StateMachine(frames)->SaveState();
    for (int form : {0, 1}) {
      std::vector<uint8_t> input = {static_cast<uint8_t>(form)};
      input.insert(input.end(), state.begin() + (form ? sms::kStateHeaderSize : 0), state.end());
      const std::string path = std::string(argv[1]) + "/state-" + std::to_string(frames) +
                               (form ? "-body" : "-file") + ".bin";
      std::ofstream out(path, std::ios::binary);
      out.write(reinterpret_cast<const char*>(input.data()),
                static_cast<std::streamsize>(input.size()));
      if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
      }
    }
  }
  return 0;
}
