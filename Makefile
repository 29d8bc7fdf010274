# The two commands: `make play` and `make test`. Each does the whole set-up by itself.
.PHONY: play test test-sanitize build build-sanitize build-fuzz fuzz fuzz-smoke soak durability deps bench clean update-references

CTEST_ARGS ?=
TEST_JOBS ?= $(shell nproc 2>/dev/null || echo 2)

deps:
	@bash scripts/install-deps

build/build.ninja: CMakeLists.txt CMakePresets.json | deps
	cmake --preset release

build: deps build/build.ninja
	cmake --build --preset release

play: build
	./build/desktop/tumblekin --assets build/assets

test: build
	ctest --preset release -j $(TEST_JOBS) $(CTEST_ARGS)
	$(MAKE) fuzz-smoke

build-sanitize: deps
	@[ -f build-sanitize/build.ninja ] || cmake --preset sanitize
	cmake --build --preset sanitize

test-sanitize: build-sanitize
	ctest --preset sanitize -j $(TEST_JOBS) $(CTEST_ARGS)

# Fuzzers: FUZZ_SECONDS each (make fuzz), or a few seconds each as part of make test.
FUZZ_SECONDS ?= 300
build-fuzz: deps
	@[ -f build-fuzz/build.ninja ] || cmake --preset fuzz
	cmake --build --preset fuzz

fuzz: build-fuzz
	bash scripts/run-fuzzers $(FUZZ_SECONDS)

fuzz-smoke: build-fuzz
	bash scripts/run-fuzzers 5

# An hour of random play (216,000 frames) per seed under the sanitizers.
SOAK_FRAMES ?= 216000
soak: build-sanitize
	bash tests/e2e/soak.sh build-sanitize/desktop/tumblekin build-sanitize/assets $(SOAK_FRAMES) "1 2"

# Draws every scene of tests/shots/scenes.txt again and keeps the pictures as the references.
update-references: build
	bash tests/shots/update-references.sh build

# The game killed at random moments, DURABILITY_KILLS times (60 in make test).
DURABILITY_KILLS ?= 500
durability: build
	DURABILITY_KILLS=$(DURABILITY_KILLS) bash tests/e2e/durability.sh build/desktop/tumblekin build/assets

bench: build
	cmake --build build --target benchmarks

clean:
	rm -rf build build-debug build-sanitize build-fuzz
