# The two set-up commands: `make demo` and `make test`.
PRESET ?= default
BUILD_DIR := build
JOBS ?= $(shell nproc)

.PHONY: setup configure build dos demo test install deb asan bench fuzz clean

setup:
	@scripts/setup.sh

configure: setup
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build --preset $(PRESET) -j $(JOBS)

# The viewer module for DOS (build/dos/QUIRNM.EXE) and build/bin/selfshow-dos; `build` makes
# them too when the toolchain (g++-multilib) is there.
dos: configure
	@cmake --build --preset $(PRESET) -j $(JOBS) --target dos

# The demo needs the programs only; `make test` builds the rest.
demo: configure
	@cmake --build --preset $(PRESET) -j $(JOBS) --target programs
	@scripts/demo.sh

# The window and DOSBox tests play a user through Xvfb and xdotool against the real clock; on a
# loaded machine an event can come late, so a failed test gets one more run (one that fails
# twice fails the suite).
CTEST_REPEAT ?= --repeat until-pass:2

test: build
	@ctest --preset $(PRESET) -j $(JOBS) $(CTEST_REPEAT)

# The programs into $(PREFIX)/bin, the manual pages into $(PREFIX)/share/man, the README and
# the examples into $(PREFIX)/share/doc/quirn-tools.
PREFIX ?= /usr/local
install: build
	@cmake --install $(BUILD_DIR) --prefix $(PREFIX)

# The Debian package: build/package/quirn-tools_<version>_<arch>.deb.
deb: build
	@cd $(BUILD_DIR) && cpack -G DEB -B package
	@ls $(BUILD_DIR)/package/*.deb

asan: setup
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS)
	@ctest --preset asan -j $(JOBS) $(CTEST_REPEAT)

bench: setup
	@cmake --preset bench >/dev/null
	@cmake --build --preset bench -j $(JOBS)
	@scripts/bench.sh

# Every libFuzzer target under AddressSanitizer and UBSan, side by side, FUZZ_SECONDS each.
FUZZ_SECONDS ?= 60
fuzz: setup
	@scripts/fuzz.sh $(FUZZ_SECONDS)

clean:
	rm -rf build build-asan build-bench build-fuzz
