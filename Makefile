# make run   install dependencies, build, run the main job on the demo installation
# make test  install dependencies, build, run every test (release and asan builds, fuzz smoke)
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 10

.PHONY: all deps release asan fuzz run test test-release test-asan test-fuzz check-format bench format clean

all: release

deps:
	bash scripts/install-deps.sh

release: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)

asan: deps
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)

fuzz: deps
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS)

run: release
	bash scripts/run-demo.sh build/release

test-release: release
	ctest --preset release -j $(JOBS)

test-asan: asan
	ctest --preset asan -j $(JOBS)

test-fuzz: fuzz
	bash scripts/run-fuzzers.sh build/fuzz $(FUZZ_SECONDS)

check-format: deps
	bash scripts/check-format.sh

test: check-format test-release test-asan test-fuzz

bench: release
	for b in build/release/bench/bench_*; do $$b; done

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build
