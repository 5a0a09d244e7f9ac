# Tovan: `make run` builds and starts the IDE, `make test` builds and runs every suite.
# `make install` installs below PREFIX (and DESTDIR), `make deb` builds the Debian package in $(BUILD)/deb/.
BUILD       ?= build
PREFIX      ?= /usr/local
BENCH_BUILD ?= build-bench
FUZZ_BUILD  ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS        ?= $(shell nproc)

# ccache shares hits between clones of the repository (CI builds a fresh clone each time).
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := true

.PHONY: deps configure build run test bench fuzz-build fuzz fuzz-replay clean install deb screenshot

deps:
	@bash scripts/deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ] && [ -z "$$QT_QPA_PLATFORM" ]; then \
	  echo "No display found: starting offscreen (set DISPLAY to see the window)."; \
	  QT_QPA_PLATFORM=offscreen $(BUILD)/bin/tovan; \
	else \
	  $(BUILD)/bin/tovan; \
	fi

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --timeout 300

install: build
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix $(PREFIX)

deb: build
	@bash scripts/deb.sh $(BUILD) $(BUILD)/deb

# Takes docs/screenshot.png again from the built program.
screenshot: build
	@bash scripts/screenshot.sh $(BUILD)

bench:
	@bash scripts/deps.sh bench
	@cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOVAN_BUILD_BENCH=ON -DTOVAN_BUILD_TESTS=OFF > /dev/null
	@cmake --build $(BENCH_BUILD) -j $(JOBS)
	@bash scripts/bench.sh $(BENCH_BUILD)

fuzz-build: deps
	@CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVAN_LIBFUZZER=ON -DTOVAN_BUILD_TESTS=OFF > /dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target tovan_fuzz_targets

fuzz: fuzz-build
	@bash scripts/fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The clang build of the fuzz targets with every corpus replayed under the sanitizers (CI runs it after the tests).
fuzz-replay: fuzz-build
	@bash scripts/fuzz.sh $(FUZZ_BUILD) replay

clean:
	@rm -rf $(BUILD) $(BENCH_BUILD) $(FUZZ_BUILD)
