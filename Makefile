# Every target installs what is missing, configures and builds first, so each works on a fresh clone.
# A build folder configured before, with any generator, is reused (tools/configure.sh).
APP   ?= Quendrix
JOBS  ?= $(shell nproc)
BUILD := build
ASAN  := build-asan
FUZZ  := build-fuzz
ARM64 := build-arm64
FUZZ_SECONDS ?= 45
FUZZ_FORKS   ?= 1
PREFIX       ?= /usr/local

.PHONY: all deps configure build run test install package bench sanitize fuzz arm64 clean

all: build

deps:
	@bash tools/install-deps.sh

configure: deps
	@bash tools/configure.sh $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/bin/$(APP)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

# The three programs into $(PREFIX)/bin and what they ship into $(PREFIX)/share, below $(DESTDIR) when
# it is given (make install PREFIX=/opt/corvane DESTDIR=/tmp/stage).
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# The Debian package of the same files, installing into /usr: $(BUILD)/corvane_VERSION_ARCH.deb.
package: build
	cmake --build $(BUILD) --target package

# The benchmarks are outside the default build; only this target compiles them.
bench: configure
	cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@set -e; for b in $(BUILD)/bin/bench_*; do echo "== $$b"; $$b; done

sanitize: deps
	@bash tools/configure.sh $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DQDX_SANITIZE=ON
	cmake --build $(ASAN) -j $(JOBS)
	cd $(ASAN) && ctest --output-on-failure -j $(JOBS) --timeout 900

# The fuzz targets, built with clang in their own folder (coverage over every library, ASan, UBSan),
# each run for FUZZ_SECONDS with FUZZ_FORKS processes; fails on any crash, leak, timeout or
# out-of-memory and leaves the reproducer in $(FUZZ)/fuzz/NAME/ (tools/fuzz/run.sh).
fuzz: deps
	@bash tools/configure.sh $(FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQDX_FUZZ=ON \
	    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(FUZZ) -j $(JOBS) --target fuzzers
	@bash tools/fuzz/run.sh $(FUZZ) $(FUZZ_SECONDS) $(FUZZ_FORKS)

# The toolkit-free libraries, the test drivers and their GoogleTest programs and fuzz replays, cross
# compiled for 64-bit ARM and run under the user-mode emulator (tools/packages-arm64.txt).
arm64: deps
	@bash tools/install-deps.sh tools/packages-arm64.txt
	@bash tools/configure.sh $(ARM64) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQDX_TOOLKIT_FREE=ON \
	    -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/aarch64-linux-gnu.cmake
	cmake --build $(ARM64) -j $(JOBS)
	@# Under the emulator a failed posix_spawn is not reported back (it emulates vfork as fork), so
	@# the test of a failed program start is left to the native builds.
	cd $(ARM64) && ctest --output-on-failure -j $(JOBS) --timeout 900 \
	    -E '^Shell\.StartDetachedPassesEachArgumentAndReportsFailures$$'

clean:
	rm -rf $(BUILD) $(ASAN) $(FUZZ) $(ARM64)
