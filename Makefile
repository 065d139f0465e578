# The two commands of the README, and the builds behind them.
#   make test   installs what is missing, builds with AddressSanitizer and UBSan, runs every test
#   make bench  optimised build, runs the benchmarks
# Where MinGW-w64 is installed, both also build the Windows tree (build/mingw): the drawing programs over the
# system's GDI, run under wine by the comparison tests and benchmarks.
JOBS   ?= $(shell nproc)
ASAN   ?= build/asan
RELEASE?= build/release
MINGW  ?= build/mingw
MINGW_CXX ?= x86_64-w64-mingw32-g++-posix

.PHONY: all deps test build-asan build-mingw bench build-release clean

all: build-release

deps:
	scripts/install-deps.sh

build-asan: deps
	cmake -S . -B $(ASAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMAVO_SANITIZE=ON -DMAVO_WERROR=ON \
	      -DMAVO_BUILD_BENCHMARKS=OFF
	cmake --build $(ASAN) -j $(JOBS)

test: build-asan build-mingw
	ctest --test-dir $(ASAN) --output-on-failure -j $(JOBS) -LE bench

build-mingw: deps
	@if command -v $(MINGW_CXX) >/dev/null 2>&1; then \
	    cmake -S . -B $(MINGW) -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
	          -DCMAKE_BUILD_TYPE=Release && \
	    cmake --build $(MINGW) -j $(JOBS); \
	else \
	    echo "make: $(MINGW_CXX) not found, the Windows build is skipped"; \
	fi

build-release: deps
	cmake -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(RELEASE) -j $(JOBS)

bench: build-release build-mingw
	ctest --test-dir $(RELEASE) --output-on-failure -L bench -V

clean:
	rm -rf build
