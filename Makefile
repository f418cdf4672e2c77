# make test  - install what is missing, build (warnings are errors) and run every test
# make run   - build and start the program
# make bench - run the benchmarks against their peers and print the ratios
# make windows - cross-build netprobe.dll and its Windows test program (MinGW-w64), check the export table
# make asan / make tsan - the tests in a sanitizer build
# make fuzz - every reader of outside input fuzzed (clang, libFuzzer, ASan, UBSan) for FUZZ_RUNS inputs each
#             (or at most FUZZ_SECONDS each); make fuzz-smoke runs each for a few seconds (make test does too,
#             FUZZ_SMOKE=0 leaves it out)
# make shots - screenshots of the screens in build/shots, for people to look at
# make format - format the C and C++ sources with .clang-format (make format-check: only check)
# make helper-caps - give the build's ARP helper CAP_NET_RAW, for the fast device scan of a normal user
# make deb   - the Debian package build-deb/lanorix_<version>_<arch>.deb, checked with lintian
# make soak  - weeks of scans and speed tests in one run on a test LAN, file descriptors, threads and memory
#              sampled (root; SOAK_SWEEPS scans and SOAK_TESTS speed tests, about an hour by default)
# make package-test - installs the package into a fresh Debian 12 root and uses it there (root; minutes)
BUILD ?= build
GENERATOR ?= Ninja
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
FUZZ_BUILD ?= build-fuzz
FUZZ_RUNS ?= 1000000
# Seconds per target, when set: a target stops at FUZZ_RUNS inputs or then, whichever comes first.
FUZZ_SECONDS ?=
FUZZ_SMOKE ?= 1
SOAK_SWEEPS ?= 1000
SOAK_TESTS ?= 100
# Extra ctest arguments, e.g. CTEST_FLAGS="-LE e2e" or "-R tst_settings"
CTEST_FLAGS ?=
# ccache, when installed, makes rebuilds in several build folders cheap; the build never needs it.
LAUNCHER := $(shell command -v ccache 2>/dev/null)
ifneq ($(LAUNCHER),)
LAUNCHER_FLAGS := -DCMAKE_C_COMPILER_LAUNCHER=$(LAUNCHER) -DCMAKE_CXX_COMPILER_LAUNCHER=$(LAUNCHER)
endif

.PHONY: all deps configure build test run bench shots asan tsan fuzz fuzz-build fuzz-smoke format format-check windows clean \
	helper-caps deb package-test soak

all: build

deps:
	@scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) -G $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLANORIX_WERROR=ON $(LAUNCHER_FLAGS) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Then a few seconds of every fuzz target: a reader that no longer builds for fuzzing, or fails at once, is caught.
test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) $(CTEST_FLAGS)
ifeq ($(FUZZ_SMOKE),1)
	$(MAKE) fuzz-smoke
endif

# The build puts the native library beside the program, where it looks for it.
run: build
	$(BUILD)/lanorix

# The program never holds CAP_NET_RAW: the ARP helper beside the library does, as an installation gives
# it. Needs root; again after every rebuild that relinks the helper.
SUDO := $(if $(filter 0,$(shell id -u)),,sudo)
helper-caps: build
	$(SUDO) setcap cap_net_raw+ep $(BUILD)/lanorix-arp-helper

deb: deps
	packaging/build-deb build-deb

# Builds the package first (make deb), then proves it: see packaging/package-test.
package-test: deb
	packaging/package-test build-deb/lanorix_*_$(shell dpkg --print-architecture).deb

soak: build
	$(BUILD)/tests/soak/lanorix_soak $(abspath $(BUILD))/libnetprobe.so --sweeps $(SOAK_SWEEPS) --speed-tests $(SOAK_TESTS)

bench: build
	scripts/run-bench $(BUILD)

shots: build
	QT_QPA_PLATFORM=offscreen $(BUILD)/tests/shots/lanorix_shots $(BUILD)/shots

# ASAN_UI=OFF leaves out the window, its screens and their tests (what CI runs under the sanitizers)
ASAN_UI ?= ON
asan:
	$(MAKE) test FUZZ_SMOKE=0 BUILD=build-asan \
		CMAKE_FLAGS="-DLANORIX_SANITIZE=address -DLANORIX_BUILD_BENCH=OFF -DLANORIX_BUILD_UI=$(ASAN_UI)"

tsan:
	$(MAKE) test FUZZ_SMOKE=0 BUILD=build-tsan CMAKE_FLAGS="-DLANORIX_SANITIZE=thread -DLANORIX_BUILD_BENCH=OFF"

# Only the readers of outside input and their fuzz targets, built with Debian's clang and its libFuzzer.
fuzz-build: deps
	cmake -S . -B $(FUZZ_BUILD) -G $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLANORIX_WERROR=ON -DLANORIX_FUZZ=ON \
		-DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 $(LAUNCHER_FLAGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

fuzz: fuzz-build
	rm -f $(FUZZ_BUILD)/fuzz/fuzz-results/*.txt
	cd $(FUZZ_BUILD) && FUZZ_RUNS=$(FUZZ_RUNS) FUZZ_SECONDS=$(FUZZ_SECONDS) ctest -L fuzz --output-on-failure -j $(JOBS)
	@cat $(FUZZ_BUILD)/fuzz/fuzz-results/*.txt

# A few seconds each: a target that no longer builds or fails at once is caught.
fuzz-smoke: fuzz-build
	cd $(FUZZ_BUILD) && FUZZ_SECONDS=3 FUZZ_COVERAGE=0 ctest -L fuzz --output-on-failure -j $(JOBS)

# Only the native library and its Windows test program; make test builds the same into build/windows
# and runs them under Wine.
windows: deps
	cmake -S . -B build-windows -G $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLANORIX_WERROR=ON \
		-DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/x86_64-w64-mingw32.cmake $(LAUNCHER_FLAGS)
	cmake --build build-windows -j $(JOBS)

format:
	scripts/format

format-check:
	scripts/format --check

clean:
	rm -rf build build-asan build-tsan build-windows build-deb build-fuzz
