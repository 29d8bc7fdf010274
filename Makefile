# The two commands: `make play` and `make test`. Each does the whole set-up by itself.
.PHONY: play test test-sanitize build build-sanitize deps bench clean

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

build-sanitize: deps
	@[ -f build-sanitize/build.ninja ] || cmake --preset sanitize
	cmake --build --preset sanitize

test-sanitize: build-sanitize
	ctest --preset sanitize -j $(TEST_JOBS) $(CTEST_ARGS)

bench: build
	cmake --build build --target benchmarks
	bash scripts/run-benchmarks

clean:
	rm -rf build build-debug build-sanitize
