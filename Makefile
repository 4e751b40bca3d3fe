# make run   — set up, build and start the editor
# make test  — set up, build and run every test (native, page, fuzz, end-to-end)
# make bench — build and run the benchmarks
.PHONY: setup build run test test-native test-fuzz bench clean

JOBS ?= $(shell nproc)
CMAKE_GEN := -G Ninja

setup:
	@scripts/setup.sh

# The program alone: no tests, no benchmarks.
build: setup
	cmake -S . -B build $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVINTRA_TESTS=OFF -DVINTRA_BENCHMARKS=OFF >/dev/null
	cmake --build build -j $(JOBS) --target vintra

run: build
	./build/vintra $(ARGS)

# Tests use their own build with the test hooks compiled in, and a clang build
# for the fuzz targets (libFuzzer with AddressSanitizer and UBSan); in both, a
# compiler warning fails the build.
test: setup
	cmake -S . -B build-test $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVINTRA_TEST_HOOKS=ON -DVINTRA_WERROR=ON >/dev/null
	cmake --build build-test -j $(JOBS)
	CC=clang CXX=clang++ cmake -S . -B build-fuzz $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DVINTRA_FUZZ=ON -DVINTRA_WERROR=ON >/dev/null
	cmake --build build-fuzz -j $(JOBS)
	ctest --test-dir build-fuzz --output-on-failure -j $(JOBS)
	ctest --test-dir build-test --output-on-failure -j $(JOBS) --timeout 900

bench: setup
	cmake -S . -B build-bench $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DVINTRA_TESTS=OFF -DVINTRA_BENCHMARKS=ON >/dev/null
	cmake --build build-bench -j $(JOBS)
	tools/bench.sh build-bench

clean:
	rm -rf build build-test build-fuzz build-bench build-bench-hooks frontend/dist
