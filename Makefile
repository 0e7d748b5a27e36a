# Every target installs what is missing, configures and builds first, so each works on a fresh clone.
# A build folder configured before, with any generator, is reused (tools/configure.sh).
APP   ?= Quendrix
JOBS  ?= $(shell nproc)
BUILD := build
ASAN  := build-asan

.PHONY: all deps configure build run test bench sanitize clean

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

# The benchmarks are outside the default build; only this target compiles them.
bench: configure
	cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@set -e; for b in $(BUILD)/bin/bench_*; do echo "== $$b"; $$b; done

sanitize: deps
	@bash tools/configure.sh $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DQDX_SANITIZE=ON
	cmake --build $(ASAN) -j $(JOBS)
	cd $(ASAN) && ctest --output-on-failure -j $(JOBS) --timeout 900

clean:
	rm -rf $(BUILD) $(ASAN)
