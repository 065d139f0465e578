# The two commands of the README, and the builds behind them.
#   make test   installs what is missing, builds with AddressSanitizer and UBSan, runs every test
#   make bench  optimised build, runs the benchmarks
#   make fuzz   builds the drawing reader's fuzz target with clang and libFuzzer and runs it for
#               FUZZ_SECONDS (needs clang and libclang-rt-14-dev; not part of make test)
# Where MinGW-w64 is installed, both also build the Windows tree (build/mingw): the drawing programs over the
# system's GDI, run under wine by the comparison tests and benchmarks.
JOBS   ?= $(shell nproc)
ASAN   ?= build/asan
RELEASE?= build/release
MINGW  ?= build/mingw
MINGW_CXX ?= x86_64-w64-mingw32-g++-posix
FUZZ   ?= build/fuzz
FUZZ_SECONDS ?= 300

.PHONY: all deps test build-asan build-mingw bench build-release fuzz clean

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

# New inputs the fuzzer finds stay in $(FUZZ)/corpus; the checked-in seeds are only read.
fuzz:
	cmake -S . -B $(FUZZ) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
	      -DCMAKE_CXX_COMPILER=clang++ -DMAVO_SANITIZE=ON -DMAVO_FUZZ=ON -DMAVO_BUILD_BENCHMARKS=OFF
	cmake --build $(FUZZ) -j $(JOBS) --target zek_reader_fuzz
	mkdir -p $(FUZZ)/corpus
	$(FUZZ)/bin/zek_reader_fuzz -max_total_time=$(FUZZ_SECONDS) -max_len=8192 -timeout=10 \
	    -dict=tests/zekengine/document/fuzz/zek.dict -artifact_prefix=$(FUZZ)/ \
	    $(FUZZ)/corpus tests/zekengine/document/fuzz-corpus

clean:
	rm -rf build
