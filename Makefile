# make run  : installs what is missing, builds (Release, build/), starts the emulator.
#             make run ROM=path/to/game.sms starts it with that cartridge.
#             make run ARGS=--sound passes options to it (here: the sound on).
# make test : installs what is missing, builds the normal and the sanitizer builds and runs
#             every test of both with ctest (the long exerciser run on the optimized build),
#             then a half-minute fuzz smoke run.
# make bench: builds the optimized build and prints the speed figures in one table.
# make install-libretro : builds and copies the libretro core (smsemu_libretro.so) and its
#             info file into the user's RetroArch cores folder (LIBRETRO_DIR=... for another).

BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
ROM        ?=
ARGS       ?=
LIBRETRO_DIR ?= $(HOME)/.config/retroarch/cores

# Debian packages the build, the tests and the tools need.
PACKAGES := cmake make g++ clang clang-format libclang-rt-14-dev pkg-config libsdl2-dev libgtest-dev \
            libgmock-dev libbenchmark-dev libpng-dev libzip-dev pasmo xvfb xauth xdotool x11-utils \
            imagemagick evilwm retroarch retroarch-dev libx11-dev
# Only the speed figures need these.
BENCH_PACKAGES := valgrind

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all deps build build-asan run test bench fuzz-smoke install-libretro clean

all: build

deps:
	@date '+== %T packages'
	@missing=""; for p in $(PACKAGES) $(EXTRA_PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  $(SUDO) apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
	fi

build: deps
	@date '+== %T optimized build'
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DSMS_TUNED=ON -DSMS_WERROR=ON
	cmake --build $(BUILD) -j $(JOBS)

# clang: it compiles the CPU's instantiations under the sanitizers four to five times faster
# than g++ does, and it holds the fuzz targets too (fuzz/CMakeLists.txt), so the machine is
# compiled twice in all, not three times.
build-asan: deps
	@date '+== %T sanitizer build'
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
	  -DSMS_SANITIZE=ON -DSMS_FUZZ=ON -DSMS_WERROR=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# Without ROM= it starts our demo cartridge, which the build assembles.
run: build
	./$(BUILD)/smsemu $(ARGS) "$(if $(ROM),$(ROM),$(BUILD)/demo.sms)"

# No test may hold the run up: one that outlives its time limit (CTEST_TIMEOUT seconds unless
# it sets its own) fails with its name, and is tried once more first, since a machine under
# load can stall a test that passes in seconds. Each stage prints when it starts.
# One test more than there are cores: the window tests, one at a time, mostly wait on their
# virtual X server.
CTEST_TIMEOUT ?= 600
TEST_JOBS     ?= $(shell echo $$(( $(JOBS) + 1 )))
CTEST_FLAGS   := --output-on-failure -j $(TEST_JOBS) --timeout $(CTEST_TIMEOUT) --repeat after-timeout:2

test: build build-asan
	@date '+== %T optimized build: tests'
	cd $(BUILD) && ctest $(CTEST_FLAGS)
	@date '+== %T sanitizer build: tests'
	cd $(ASAN_BUILD) && ctest $(CTEST_FLAGS) -LE long
	@date '+== %T fuzz smoke run'
	SMS_FUZZ_BUILD=$(CURDIR)/$(ASAN_BUILD)/fuzz SMS_FUZZ_BUILT=1 SMS_FUZZ_SECONDS=$(FUZZ_SECONDS) \
	  bash fuzz/smoke.sh
	@date '+== %T done'

# The speed figures in one table (optimized build; CPU time, medians and ranges of RUNS runs).
bench:
	$(MAKE) deps EXTRA_PACKAGES="$(BENCH_PACKAGES)"
	RUNS=$(or $(RUNS),5) JOBS=$(JOBS) bash bench/bench.sh $(BUILD)

# About a minute of fuzzing the whole machine (clang, libFuzzer, sanitizers) from the seeds,
# after replaying every kept crash input, on the optimized fuzz build of its own (build-fuzz/);
# `make test` runs a shorter one on its sanitizer build's fuzz targets.
FUZZ_SECONDS ?= 30
fuzz-smoke: deps
	bash fuzz/smoke.sh

install-libretro: build
	install -d "$(LIBRETRO_DIR)"
	install -m 644 $(BUILD)/smsemu_libretro.so $(BUILD)/smsemu_libretro.info "$(LIBRETRO_DIR)"
	@echo "installed into $(LIBRETRO_DIR); try: retroarch -L $(LIBRETRO_DIR)/smsemu_libretro.so GAME.sms"

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-fuzz
