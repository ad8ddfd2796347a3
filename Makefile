# Set-up commands: `make test` builds everything with sanitizers and runs every test;
# `make run` arrives with the start-up sequence.
SHELL := /bin/bash
ROOT  := $(CURDIR)
JOBS  ?= $(shell nproc)

export CCACHE_BASEDIR := $(ROOT)
export CCACHE_NOHASHDIR := 1
export CCACHE_MAXSIZE ?= 5G

TEST_BUILD := build/test

.PHONY: setup configure-test build-test test clean

setup:
	@bash scripts/setup

configure-test: setup
	@cmake -S . -B $(TEST_BUILD) -G Ninja \
	  -DCMAKE_BUILD_TYPE=Debug -DVEK_SANITIZE=ON -DVEK_TESTS=ON >/dev/null

build-test: configure-test
	@cmake --build $(TEST_BUILD) -j $(JOBS)

test: build-test
	@cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf build
