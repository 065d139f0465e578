# The two commands of the README, and the builds behind them.
#   make test   installs what is missing, builds with AddressSanitizer and UBSan, runs every test
#   make bench  optimised build, runs the benchmarks
JOBS   ?= $(shell nproc)
ASAN   ?= build/asan
RELEASE?= build/release

.PHONY: all deps test build-asan bench build-release clean

all: build-release

deps:
	scripts/install-deps.sh

build-asan: deps
	cmake -S . -B $(ASAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMAVO_SANITIZE=ON -DMAVO_WERROR=ON \
	      -DMAVO_BUILD_BENCHMARKS=OFF
	cmake --build $(ASAN) -j $(JOBS)

test: build-asan
	ctest --test-dir $(ASAN) --output-on-failure -j $(JOBS) -LE bench

build-release: deps
	cmake -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(RELEASE) -j $(JOBS)

bench: build-release
	ctest --test-dir $(RELEASE) --output-on-failure -L bench -V

clean:
	rm -rf build
