# Set-up commands: `make test` builds everything with sanitizers and runs every test;
# `make run` builds a release and starts Vek (on a virtual display when there is none);
# `make bench` builds the benchmarks optimised and runs each, with JSON results beside.
# `make format` applies .clang-format, `make format-check` fails on any file it would change,
# `make tidy` runs .clang-tidy over every file of a build without unity batches.
# `make gallery` renders the component sheets to build/gallery/<sheet>-<theme>.png.
SHELL := /bin/bash
ROOT  := $(CURDIR)
JOBS  ?= $(shell nproc)

export CCACHE_BASEDIR := $(ROOT)
export CCACHE_NOHASHDIR := 1
# The sanitizer tree alone fills 4-5 GB; at 5 GB a second checkout's build evicted the first's
# objects, so neither was served from the cache.
export CCACHE_MAXSIZE ?= 20G

TEST_BUILD := build/test
RELEASE_BUILD := build/release
BENCH_BUILD := build/bench
TIDY_BUILD := build/tidy
CLANG_FORMAT ?= clang-format-14
# Every C++ file we own; generated and vendored files live under build/ or node_modules/.
SOURCES = $(shell git ls-files '*.cpp' '*.h')

.PHONY: setup configure-test build-test test gallery configure-release build-release run configure-bench build-bench bench format format-check tidy clean

setup:
	@bash scripts/setup

configure-test: setup
	@cmake -S . -B $(TEST_BUILD) -G Ninja \
	  -DCMAKE_BUILD_TYPE=Debug -DVEK_SANITIZE=ON -DVEK_TESTS=ON -DVEK_WERROR=ON >/dev/null

build-test: configure-test
	@cmake --build $(TEST_BUILD) -j $(JOBS)

test: build-test
	@cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS)

gallery: configure-test
	@cmake --build $(TEST_BUILD) -j $(JOBS) --target vek_gallery
	@ASAN_OPTIONS=detect_leaks=0 $(TEST_BUILD)/tools/gallery/vek_gallery --out build/gallery

configure-release: setup
	@cmake -S . -B $(RELEASE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEK_SANITIZE=OFF -DVEK_TESTS=OFF >/dev/null

build-release: configure-release
	@cmake --build $(RELEASE_BUILD) -j $(JOBS) --target vek vek-mcp

run: build-release
	@if [[ -n "$$DISPLAY" || -n "$$WAYLAND_DISPLAY" ]]; then \
	  exec $(RELEASE_BUILD)/app/vek; \
	else \
	  exec xvfb-run -a $(RELEASE_BUILD)/app/vek; \
	fi

configure-bench:
	@bash scripts/setup --bench
	@cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEK_SANITIZE=OFF -DVEK_TESTS=OFF -DVEK_BENCH=ON >/dev/null

build-bench: configure-bench
	@cmake --build $(BENCH_BUILD) -j $(JOBS) --target vek_benches

# Side by side, each executable on cores of its own (see scripts/bench); BENCH_LANES=1 runs
# them one after another on every core, BENCH_ARGS is passed to each.
bench: build-bench
	@bash scripts/bench $(BENCH_BUILD)

format:
	@$(CLANG_FORMAT) -i $(SOURCES)

format-check:
	@$(CLANG_FORMAT) --dry-run --Werror $(SOURCES)

# The generated sources are made first so every file parses; nothing else is compiled.
tidy: setup
	@cmake -S . -B $(TIDY_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVEK_TESTS=ON -DVEK_BENCH=ON \
	  -DVEK_UNITY=OFF -DVEK_CCACHE=OFF -DVEK_PCH=OFF -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
	@ninja -C $(TIDY_BUILD) data/migrations_embedded.cpp data/themes_embedded.cpp \
	  app/ui/qrc_vek_fonts.cpp vek_app_ui_autogen >/dev/null
	@run-clang-tidy-14 -p $(TIDY_BUILD) -j $(JOBS) -quiet

clean:
	rm -rf build
