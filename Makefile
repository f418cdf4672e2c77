# make test  - install what is missing, build (warnings are errors) and run every test
# make run   - build and start the program
# make bench - run the benchmarks against their peers and print the ratios
# make asan / make tsan - the tests in a sanitizer build
BUILD ?= build
GENERATOR ?= Ninja
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure build test run bench asan tsan clean

all: build

deps:
	@scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) -G $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLANORIX_WERROR=ON $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Started from the source tree, so the program finds the native library of this build first.
run: build
	$(BUILD)/lanorix

bench: build
	scripts/run-bench $(BUILD)

asan:
	$(MAKE) test BUILD=build-asan CMAKE_FLAGS="-DLANORIX_SANITIZE=address -DLANORIX_BUILD_BENCH=OFF"

tsan:
	$(MAKE) test BUILD=build-tsan CMAKE_FLAGS="-DLANORIX_SANITIZE=thread -DLANORIX_BUILD_BENCH=OFF"

clean:
	rm -rf build build-asan build-tsan
