# The two commands a newcomer needs: `make run` and `make test`.
# PRESET=ci builds with warnings as errors, as CI does.
PRESET ?= release
BUILD := build/$(PRESET)
JOBS := $(shell nproc)

.PHONY: all setup build run test asan tsan bench clean

all: build

setup:
	@scripts/setup --no-build

build:
	@ORBELIN_PRESET=$(PRESET) scripts/setup

# make run [FILE=path]: build and start Orbelin on FILE, or on the demo field
# (a synthetic three-channel image written into the build folder at first run).
DEMO := $(BUILD)/demo
run: build
	@if [ -n "$(FILE)" ]; then \
	  $(BUILD)/src/app/orbelin "$(FILE)"; \
	else \
	  test -f $(DEMO)/cell-B.tif || $(BUILD)/src/cli/orbelin-cli demo $(DEMO) --size 1024 --cells 12 >/dev/null; \
	  $(BUILD)/src/app/orbelin $(DEMO)/cell-B.tif; \
	fi

# make test: build, then every test with ctest's summary at the end.
test: build
	@cd $(BUILD) && ctest -j$(JOBS) --output-on-failure

# make asan: the whole suite under AddressSanitizer and UndefinedBehaviorSanitizer.
asan: setup
	@test -f build/asan/CMakeCache.txt || cmake --preset asan >/dev/null
	@cmake --build build/asan -j$(JOBS)
	@cd build/asan && ctest -j$(JOBS) --output-on-failure

# make tsan: the whole suite under ThreadSanitizer (Qt's own threads are suppressed, see tests/tsan.supp).
tsan: setup
	@test -f build/tsan/CMakeCache.txt || cmake --preset tsan >/dev/null
	@cmake --build build/tsan -j$(JOBS)
	@ctest --preset tsan -j$(JOBS)

# make bench: build and run every benchmark program (never part of the tests).
bench: build
	@for program in $(BUILD)/bench/*_bench; do echo "== $$program"; $$program || exit 1; done

clean:
	rm -rf build
