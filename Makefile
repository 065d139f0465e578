# The commands of the README, and the builds behind them.
#   make demo   installs what is missing, builds mavo2qx-cli and its data in the optimised tree, converts
#               the sample project
#   make test   installs what is missing, builds with AddressSanitizer and UBSan, runs every test
#   make bench  builds the whole optimised tree (its tests and benchmarks too), runs the benchmarks
#   make install  builds what it installs in the optimised tree (the programs, the two libraries and the
#               data; no tests, no benchmarks) and installs it under PREFIX (/usr/local unless given)
#   make uninstall  removes what the last make install put there (build/release/install_manifest.txt)
#   make memcheck  optimised build, renders the whole ZEK drawing set under valgrind (leaks, memory errors)
#   make fuzz   builds the drawing reader's fuzz target with clang and libFuzzer and runs it for
#               FUZZ_SECONDS (needs clang and libclang-rt-14-dev; not part of make test)
# Where MinGW-w64 is installed, both also build the Windows tree (build/mingw): the drawing programs over the
# system's GDI, run under wine by the comparison tests and benchmarks.
# Each target installs the package lists (scripts/deps/<list>.txt) of what it builds and runs, and no more:
# the demo needs neither the dialog's Qt nor the test tools.
# The builds and the tests run JOBS jobs at once: make's own -j where given (make -j3, MAKEFLAGS=-j3; read
# while a recipe runs, when make has put it in MAKEFLAGS), else one per processor. The targets themselves
# run one after another, so that -j3 means three jobs in all.
JOBS   ?= $(or $(patsubst -j%,%,$(filter -j%,$(MAKEFLAGS))),$(shell nproc))
ASAN   ?= build/asan
RELEASE?= build/release
MINGW  ?= build/mingw
MINGW_CXX ?= x86_64-w64-mingw32-g++-posix
FUZZ   ?= build/fuzz
FUZZ_SECONDS ?= 300

DEMO_PROJECT ?= examples/FillingLine
DEMO_FILE    ?= FillingLine.hmp
DEMO_OUT     ?= build/demo
PREFIX       ?= /usr/local

DEMO_DEPS    := build mavo2qx imaging gdi
INSTALL_DEPS := $(DEMO_DEPS) gui
TEST_DEPS    := $(INSTALL_DEPS) tests editors report install windows
# make memcheck runs in the same tree (zekengine: valgrind, found when the tree is configured).
BENCH_DEPS   := $(INSTALL_DEPS) tests bench report windows zekengine

# The optimised tree's parts: the whole of it for make bench and make memcheck. The demo and make install
# configure a tree of their own making without what they do not build (the dialog, the tests, the
# benchmarks), so that their packages are not needed; a tree configured before keeps its parts.
RELEASE_ALL  := -DMAVO_BUILD_GUI=ON -DMAVO_BUILD_TESTS=ON -DMAVO_BUILD_BENCHMARKS=ON
if_new_release = $(if $(wildcard $(RELEASE)/CMakeCache.txt),,$(1))

.PHONY: all deps demo test build-asan build-mingw bench build-release build-demo build-install install uninstall \
        memcheck fuzz clean
.NOTPARALLEL:

all: build-release

# Every package list.
deps:
	scripts/install-deps.sh

build-asan:
	scripts/install-deps.sh $(TEST_DEPS)
	cmake -S . -B $(ASAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMAVO_SANITIZE=ON -DMAVO_WERROR=ON \
	      -DMAVO_BUILD_BENCHMARKS=OFF
	cmake --build $(ASAN) -j $(JOBS)

test: build-asan build-mingw
	ctest --test-dir $(ASAN) --output-on-failure -j $(JOBS) -LE bench

build-mingw:
	scripts/install-deps.sh windows
	@if command -v $(MINGW_CXX) >/dev/null 2>&1; then \
	    cmake -S . -B $(MINGW) -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
	          -DCMAKE_BUILD_TYPE=Release && \
	    cmake --build $(MINGW) -j $(JOBS); \
	else \
	    echo "make: $(MINGW_CXX) not found, the Windows build is skipped"; \
	fi

build-release:
	scripts/install-deps.sh $(BENCH_DEPS)
	cmake -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=Release $(RELEASE_ALL)
	cmake --build $(RELEASE) -j $(JOBS)

# What the demo runs: the command line program (which brings its libraries) and the data folder with the
# generated project templates; the tests, benchmarks and the dialog of the same tree are left for later.
build-demo:
	scripts/install-deps.sh $(DEMO_DEPS)
	cmake -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	      $(call if_new_release,-DMAVO_BUILD_GUI=OFF -DMAVO_BUILD_TESTS=OFF -DMAVO_BUILD_BENCHMARKS=OFF)
	cmake --build $(RELEASE) -j $(JOBS) --target mavo2qx-cli mavo2qx_data

# Converts the sample Mavo project into a new QX project folder under $(DEMO_OUT) (one more on every run)
# and says where the new project and its report are.
demo: build-demo
	@rm -rf $(DEMO_OUT)/source && mkdir -p $(DEMO_OUT)/source && cp -R $(DEMO_PROJECT) $(DEMO_OUT)/source/
	@src=$(DEMO_OUT)/source/$(notdir $(DEMO_PROJECT))/$(DEMO_FILE); \
	 out=$$($(RELEASE)/bin/mavo2qx-cli convert "$$src" --out-dir $(abspath $(DEMO_OUT))) || exit 1; \
	 dir=$$(printf '%s\n' "$$out" | sed -n 1p); report=$$(printf '%s\n' "$$out" | sed -n 2p); \
	 echo; echo "Converted $(DEMO_PROJECT)/$(DEMO_FILE)"; \
	 echo "  new QX project:    $$dir"; \
	 echo "  conversion report: $$report"; \
	 if ! grep -q '^var data = null' "$$dir/ReportFile/data.js" 2>/dev/null; then \
	   echo "  report page:       $$dir/ReportFile/index.html"; fi

# Programs and drawing tools in $(PREFIX)/bin, libzekengine.so and libmavogdi.so (and pkgconfig/zekengine.pc) in
# $(PREFIX)/lib, zekengine.h in $(PREFIX)/include, the data in $(PREFIX)/share/mavo2qx, the desktop entry and icon.
install: build-install
	cmake --install $(RELEASE) --prefix $(PREFIX)

# The targets make install installs (mavo_installed, cmake/MavoInstall.cmake), and what they are made of.
build-install:
	scripts/install-deps.sh $(INSTALL_DEPS)
	cmake -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=Release -DMAVO_BUILD_GUI=ON \
	      $(call if_new_release,-DMAVO_BUILD_TESTS=OFF -DMAVO_BUILD_BENCHMARKS=OFF)
	cmake --build $(RELEASE) -j $(JOBS) --target mavo_installed

# The files of the last install, wherever its PREFIX was; nothing that was there before, nothing of another
# program.
uninstall:
	cmake -DMANIFEST=$(RELEASE)/install_manifest.txt -P cmake/MavoUninstall.cmake

bench: build-release build-mingw
	ctest --test-dir $(RELEASE) --output-on-failure -L bench -V

memcheck: build-release
	ctest --test-dir $(RELEASE) --output-on-failure -L memcheck -V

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
