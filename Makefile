# The two commands: `make play` and `make test`. Each does the whole set-up by itself.
.PHONY: play test deps-play test-sanitize build build-sanitize build-fuzz fuzz fuzz-smoke soak durability deps bench clean update-references web web-serve test-web

CTEST_ARGS ?=
TEST_JOBS ?= $(shell nproc 2>/dev/null || echo 2)

# Playing needs only the compiler, the libraries the game links and the asset generators' own;
# the tests, benchmarks, fuzzers, phone bridge and browser build need the rest.
deps-play:
	@bash scripts/install-deps play

deps:
	@bash scripts/install-deps test

build/build.ninja: CMakeLists.txt CMakePresets.json | deps-play
	cmake --preset release

# The program and its resource root, nothing else: no test suite, benchmark or replay.
play: deps-play build/build.ninja
	cmake --build --preset release --target tumblekin assets
	./build/desktop/tumblekin --assets build/assets

# Configures again, so a checkout first set up by `make play` picks up the test packages.
build: deps build/build.ninja
	cmake --preset release >/dev/null
	cmake --build --preset release

test: build
	ctest --preset release -j $(TEST_JOBS) $(CTEST_ARGS)
	$(MAKE) fuzz-smoke
	$(MAKE) test-web

build-sanitize: deps
	@[ -f build-sanitize/build.ninja ] || cmake --preset sanitize
	cmake --build --preset sanitize

test-sanitize: build-sanitize
	ctest --preset sanitize -j $(TEST_JOBS) $(CTEST_ARGS)

# Fuzzers: each until it has run FUZZ_RUNS inputs, for at most FUZZ_SECONDS (make fuzz), or a few
# seconds each as part of make test.
FUZZ_SECONDS ?= 900
FUZZ_RUNS ?= 1000000
build-fuzz: deps
	@[ -f build-fuzz/build.ninja ] || cmake --preset fuzz
	cmake --build --preset fuzz

fuzz: build-fuzz
	bash scripts/run-fuzzers $(FUZZ_SECONDS) $(FUZZ_RUNS)

fuzz-smoke: build-fuzz
	bash scripts/run-fuzzers 5

# An hour of random play (216,000 frames) per seed under the sanitizers.
SOAK_FRAMES ?= 216000
soak: build-sanitize
	bash tests/e2e/soak.sh build-sanitize/desktop/tumblekin build-sanitize/assets $(SOAK_FRAMES) "1 2"

# Pictures of the levels through the game's renderer: every room of each level into build/level-maps/
# (the test suite draws them too), and the first room of each into docs/gallery/ for the README.
.PHONY: level-maps gallery
level-maps: build
	cmake --build build --target level-maps

gallery: build
	cmake --build build --target gallery

# Draws every scene of tests/shots/scenes.txt again and keeps the pictures as the references.
update-references: build
	bash tests/shots/update-references.sh build

# The game killed at random moments, DURABILITY_KILLS times (60 in make test).
DURABILITY_KILLS ?= 500
durability: build
	DURABILITY_KILLS=$(DURABILITY_KILLS) bash tests/e2e/durability.sh build/desktop/tumblekin build/assets 100 300 \
	  build/tests/e2e/libslowdisk.so

# The web build: build-web/site is a folder any static server can serve (index.html, game.js,
# game.wasm, game.data). Its resource root comes from the native build's generators.
WEB_PORT ?= 8000
web: build
	@[ -f build-web/build.ninja ] || cmake --preset web
	cmake --build --preset web

web-serve: web
	@echo "Tumblekin on http://localhost:$(WEB_PORT)/ (Ctrl+C stops)"
	cd build-web/site && python3 -m http.server $(WEB_PORT) --bind 127.0.0.1

# The browser test's one npm package (playwright-core, pinned by its lock file); the browser is
# Debian's chromium, never a downloaded one.
tests/web/node_modules/.package-lock.json: tests/web/package.json tests/web/package-lock.json | deps
	cd tests/web && npm ci --no-audit --no-fund

test-web: web tests/web/node_modules/.package-lock.json
	node tests/web/play.js build-web/site build-web/screens

bench: build
	cmake --build build --target benchmarks

clean:
	rm -rf build build-debug build-sanitize build-fuzz build-web
