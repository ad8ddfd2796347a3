# Set-up commands: `make test` builds everything with sanitizers and runs every test;
# `make run` builds a release and starts Vek (on a virtual display when there is none).
SHELL := /bin/bash
ROOT  := $(CURDIR)
JOBS  ?= $(shell nproc)

export CCACHE_BASEDIR := $(ROOT)
export CCACHE_NOHASHDIR := 1
export CCACHE_MAXSIZE ?= 5G

TEST_BUILD := build/test
RELEASE_BUILD := build/release

.PHONY: setup configure-test build-test test configure-release build-release run clean

setup:
	@bash scripts/setup

configure-test: setup
	@cmake -S . -B $(TEST_BUILD) -G Ninja \
	  -DCMAKE_BUILD_TYPE=Debug -DVEK_SANITIZE=ON -DVEK_TESTS=ON >/dev/null

build-test: configure-test
	@cmake --build $(TEST_BUILD) -j $(JOBS)

test: build-test
	@cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS)

configure-release: setup
	@cmake -S . -B $(RELEASE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEK_SANITIZE=OFF -DVEK_TESTS=OFF >/dev/null

build-release: configure-release
	@cmake --build $(RELEASE_BUILD) -j $(JOBS) --target vek

run: build-release
	@if [[ -n "$$DISPLAY" || -n "$$WAYLAND_DISPLAY" ]]; then \
	  exec $(RELEASE_BUILD)/app/vek; \
	else \
	  exec xvfb-run -a $(RELEASE_BUILD)/app/vek; \
	fi

clean:
	rm -rf build
