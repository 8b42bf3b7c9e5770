# Front door: every command a player or developer needs; each one sets itself up.

# The game alone (make play), with ATK and its AT-SPI bridge for screen readers; the tests and
# benchmarks add GoogleTest and Google Benchmark; the tests add pyatspi and Orca, real readers.
PLAY_PACKAGES  := cmake ninja-build g++ pkg-config libsdl2-dev libx11-dev libpng-dev libatk1.0-dev \
                  libatk-bridge2.0-dev
BUILD_PACKAGES := $(PLAY_PACKAGES) libgtest-dev libgmock-dev libbenchmark-dev
# The tests add dbus-x11, which launches a session bus where a session has none, as many desktops
# have it: the desktop must never let that happen for the game.
TEST_PACKAGES  := $(BUILD_PACKAGES) clang libclang-rt-14-dev xvfb xauth openbox libx11-dev libxtst-dev \
                  libxdamage-dev desktop-file-utils appstream lintian dpkg-dev fakeroot file man-db \
                  emscripten nodejs chromium brotli zopfli terser dbus-daemon dbus-bin dbus-x11 \
                  python3-pyatspi orca at-spi2-core
BENCH_PACKAGES := $(BUILD_PACKAGES) xvfb xauth libx11-dev libxtst-dev libxdamage-dev liblz4-dev \
                  dbus-daemon at-spi2-core \
                  libzstd-dev lz4 zstd emscripten nodejs chromium brotli zopfli terser
ART_PACKAGES   := $(BUILD_PACKAGES) libfreetype-dev fonts-dejavu-core
# The browser build: Debian's Emscripten (with its clang, lld, binaryen and Node's acorn), and
# brotli and zopfli for the compressed copies of the page's files, and terser, which makes the
# page's scripts small. The browser tests and benchmarks (in TEST_ and BENCH_PACKAGES) add
# Debian's Chromium.
WEB_PACKAGES   := $(PLAY_PACKAGES) emscripten nodejs brotli zopfli terser
# The Windows build: Debian's MinGW-w64 (posix threads), NSIS for the installer, zip for the
# portable archive, GoogleTest's sources for the suite, stb's header-only PNG reader for the
# suite's picture tests (there is no MinGW libpng) and wine64 to run it (make test); unzip reads
# the zip back in the installer's tests.
WINDOWS_PACKAGES := $(PLAY_PACKAGES) g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 \
                    nsis zip unzip googletest libstb-dev wine64

BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
BENCH_BUILD ?= build-bench
WEB_BUILD  ?= build-web
WINDOWS_BUILD ?= build-windows
WEB_PORT   ?= 8080
JOBS       ?= $(shell nproc)
# make fuzz runs long; make test runs the same fuzzer for a bounded minute.
FUZZ_SECONDS ?= 600
TEST_FUZZ_SECONDS ?= 60
# make soak plays this many random pen messages; make test keeps its bounded soak.
SOAK_MESSAGES ?= 100000
# make stress: rounds of simultaneous starts, each of four starts on one display.
STRESS_ROUNDS ?= 1000
# make storm: random host events on the real window, checked after every burst.
STORM_SEED    ?= 1
STORM_ACTIONS ?= 100000
STORM_BURST   ?= 25

CONFIGURE = cmake -S . -G Ninja -Wno-dev

.PHONY: play test soak stress storm bench fuzz art art-sheet screenshots package build clean web \
        web-play npm windows

build:
	@scripts/ensure-packages.sh $(BUILD_PACKAGES)
	@$(CONFIGURE) -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVRIN_TESTS=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# The game and nothing else. A new build folder leaves the tests out; one that has them keeps
# them (the build rules of the game are the same either way), so play and test never undo each
# other's configuration. Only a compiler's words show, no progress lines.
play:
	@scripts/ensure-packages.sh $(PLAY_PACKAGES)
	@[ -f $(BUILD)/build.ninja ] || \
	    $(CONFIGURE) -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVRIN_TESTS=OFF >/dev/null
	@scripts/build-quietly.sh $(BUILD) $(JOBS) tovrin
	@$(BUILD)/shell/tovrin

# Node's package manager comes with Node from most sources; Debian packages it apart.
npm:
	@command -v npm >/dev/null 2>&1 || scripts/ensure-packages.sh npm

# The browser version: the resource compiler is built natively first, then the game with
# Emscripten into $(WEB_BUILD)/web.
web:
	@scripts/ensure-packages.sh $(WEB_PACKAGES)
	@[ -f $(BUILD)/build.ninja ] || \
	    $(CONFIGURE) -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVRIN_TESTS=OFF >/dev/null
	@scripts/build-quietly.sh $(BUILD) $(JOBS) rescomp
	@JOBS=$(JOBS) scripts/build-web.sh $(BUILD)/tools/rescomp/rescomp $(WEB_BUILD)

# The Windows version: the resource compiler and the icon packer are built natively first, then
# the game with MinGW-w64 into $(WINDOWS_BUILD): tovrin.exe, the portable zip and the installer,
# and nothing else (make test builds the Windows test programs), quietly as make play does.
windows:
	@scripts/ensure-packages.sh $(WINDOWS_PACKAGES)
	@[ -f $(BUILD)/build.ninja ] || \
	    $(CONFIGURE) -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVRIN_TESTS=OFF >/dev/null
	@scripts/build-quietly.sh $(BUILD) $(JOBS) rescomp icopack
	@JOBS=$(JOBS) scripts/build-windows.sh $(BUILD) $(WINDOWS_BUILD) windows_packages

web-play: web
	@node scripts/serve-web.mjs $(WEB_BUILD)/web $(WEB_PORT)

test: npm
	@scripts/ensure-packages.sh $(TEST_PACKAGES) $(WINDOWS_PACKAGES)
	@$(CONFIGURE) -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVRIN_TESTS=ON \
	    -DTOVRIN_WEB_BUILD=$(abspath $(WEB_BUILD)) \
	    -DTOVRIN_WINDOWS_BUILD=$(abspath $(WINDOWS_BUILD)) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)
	@# The browser and Windows builds and the tests' Node packages come before the tests, so
	@# that no test runs beside a compiler or an install.
	@JOBS=$(JOBS) scripts/build-web.sh $(BUILD)/tools/rescomp/rescomp $(WEB_BUILD)
	@JOBS=$(JOBS) scripts/build-windows.sh $(BUILD) $(WINDOWS_BUILD)
	@tests/browser/install-packages.sh $(BUILD)/tests/browser/node
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	@# The headless suite as Windows programs under Wine, in a prefix of this run's own.
	ctest --test-dir $(WINDOWS_BUILD) --output-on-failure -j $(JOBS)
	@$(CONFIGURE) -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DTOVRIN_SANITIZE=ON >/dev/null
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=$(TEST_FUZZ_SECONDS)
	@normal=$$(ctest --test-dir $(BUILD) -N | sed -n 's/^Total Tests: //p'); \
	 sanitized=$$(ctest --test-dir $(ASAN_BUILD) -N | sed -n 's/^Total Tests: //p'); \
	 windows=$$(ctest --test-dir $(WINDOWS_BUILD) -N | sed -n 's/^Total Tests: //p'); \
	 echo "tests: $$((normal + sanitized + windows + 1)) passed, 0 failed"

soak:
	@scripts/ensure-packages.sh $(BUILD_PACKAGES)
	@$(CONFIGURE) -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVRIN_TESTS=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target test_interface
	TOVRIN_SOAK_MESSAGES=$(SOAK_MESSAGES) $(BUILD)/tests/interface/test_interface \
	    --gtest_filter='SoakTest.*'

fuzz:
	@scripts/ensure-packages.sh clang libclang-rt-14-dev $(BUILD_PACKAGES)
	@CXX=clang++ CC=clang $(CONFIGURE) -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVRIN_FUZZ=ON >/dev/null
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	$(FUZZ_BUILD)/fuzz/run-fuzzers.sh $(FUZZ_SECONDS)

stress:
	@scripts/ensure-packages.sh $(BUILD_PACKAGES)
	@$(CONFIGURE) -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVRIN_TESTS=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target start_stress start_probe
	$(BUILD)/tests/platform/link/start_stress $(STRESS_ROUNDS)

storm:
	@scripts/ensure-packages.sh $(BUILD_PACKAGES) xvfb xauth openbox libxtst-dev libxdamage-dev
	@$(CONFIGURE) -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVRIN_TESTS=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target window_storm
	$(BUILD)/tests/interface/window_storm $(STORM_SEED) $(STORM_ACTIONS) $(STORM_BURST)

# The Windows benchmarks time the game beside two programs of their own, which make windows
# leaves out.
bench: npm web windows
	@JOBS=$(JOBS) scripts/build-windows.sh $(BUILD) $(WINDOWS_BUILD) windows_presents reference_win32
	@scripts/ensure-packages.sh $(BENCH_PACKAGES)
	@$(CONFIGURE) -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DTOVRIN_BENCH=ON -DTOVRIN_TESTS=ON \
	    -DTOVRIN_WEB_BUILD=$(abspath $(WEB_BUILD)) \
	    -DTOVRIN_WINDOWS_BUILD=$(abspath $(WINDOWS_BUILD)) >/dev/null
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	bench/run-benchmarks.sh $(BENCH_BUILD)

art:
	@scripts/ensure-packages.sh $(ART_PACKAGES)
	@$(CONFIGURE) -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVRIN_ART=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target artgen
	$(BUILD)/tools/artgen/artgen resources

art-sheet: art
	$(BUILD)/tools/artgen/artgen --sheet docs/art-sheet.png resources

package: build
	@scripts/ensure-packages.sh dpkg-dev fakeroot file
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(BENCH_BUILD) $(WEB_BUILD) $(WINDOWS_BUILD)

screenshots: build
	@mkdir -p docs/screenshots
	$(BUILD)/tools/screenshots/screenshots docs/screenshots
