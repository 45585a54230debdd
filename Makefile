# Two commands for a new user: `make run` and `make test`.
# Every target installs missing Debian packages first (scripts/install-deps.sh).

JOBS        ?= $(shell nproc)
RUN_DIR     := build/release
TEST_DIR    := build/test
BENCH_DIR   := build/bench
FUZZ_DIR    := build/fuzz
FUZZ_SECONDS ?= 60
FUZZ_JOBS   ?= $(JOBS)
FUZZ_TARGETS := qdo qdl qdo_fast qdl_fast render player
GENERATOR   := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")

SOAK_MINUTES ?= 10
SOAK_KILLS  ?= 30
SOAK_SEED   ?=
# The soak's build: optimised with assertions kept and debug information, so
# that a long run makes thousands of steps and its memory figures are the
# program's own; SOAK_BUILD=test runs it in the sanitizer build of `make test`.
ifeq ($(SOAK_BUILD),test)
SOAK_DIR    := $(TEST_DIR)
SOAK_CMAKE  := -DCMAKE_BUILD_TYPE=Debug -DVORPEL_SANITIZE=ON -DVORPEL_WERROR=ON
else
SOAK_DIR    := build/soak
SOAK_CMAKE  := -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g" \
               "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g" -DVORPEL_WERROR=ON
endif
# The GL driver draws on the UI thread: its memory then follows the frames
# drawn instead of the timing of its worker threads, and no driver thread
# runs at the sanitizer's leak check.
SOAK_ENV    := LP_NUM_THREADS=0

.PHONY: all deps run test bench fuzz soak gallery clean format format-check install package player-size

all: run-build

deps:
	@scripts/install-deps.sh

run-build: deps
	@cmake -S . -B $(RUN_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DVORPEL_BUILD_TESTS=OFF >/dev/null
	@cmake --build $(RUN_DIR) -j $(JOBS)

# Opens the modeler; `make run FILE=examples/rock.qdo` opens it on a file
# (a .QDO is loaded, a .QDL imported).
run: run-build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "No display to open the modeler on (DISPLAY and WAYLAND_DISPLAY are unset): use 'xvfb-run make run', or 'vorpel-cli render' for a picture without a window."; \
	  exit 1; \
	fi
	$(RUN_DIR)/ui/vorpel $(FILE)

# Installs the modeler, vorpel-cli, the desktop entry, MIME types, icons,
# thumbnailer, man pages and examples under PREFIX (DESTDIR is honoured).
PREFIX ?= /usr/local
# Outside a DESTDIR the desktop's caches are refreshed, so that the menu
# entry, the file types and the icon show at once (a package leaves that to
# Debian's triggers).
install: run-build
	cmake --install $(RUN_DIR) --prefix $(PREFIX)
	@if [ -z "$(DESTDIR)" ]; then \
	  ! command -v update-mime-database >/dev/null || update-mime-database $(PREFIX)/share/mime; \
	  ! command -v update-desktop-database >/dev/null || update-desktop-database $(PREFIX)/share/applications; \
	  ! command -v gtk-update-icon-cache >/dev/null || gtk-update-icon-cache -qtf $(PREFIX)/share/icons/hicolor || true; \
	fi

# The Debian package, build/release/vorpel_<version>_<arch>.deb.
package: run-build
	cd $(RUN_DIR) && cpack -G DEB

# intercept_tls_get_addr=0: the sanitizer's own record of dynamically loaded
# libraries' thread-local blocks goes stale in this C library once the GL driver
# has loaded and unloaded its modules, and the exit-time leak check then crashes
# reading it ("Tracer caught signal 11"). The blocks themselves are ordinary
# heap memory that the check still sees.
test: deps
	@cmake -S . -B $(TEST_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DVORPEL_SANITIZE=ON -DVORPEL_WERROR=ON >/dev/null
	@cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  xvfb-run -a ctest --output-on-failure -j $(JOBS)

bench: deps
	@VORPEL_WITH_BENCH=1 scripts/install-deps.sh
	@cmake -S . -B $(BENCH_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DVORPEL_BUILD_TESTS=OFF -DVORPEL_BUILD_BENCH=ON >/dev/null
	@cmake --build $(BENCH_DIR) -j $(JOBS)
	$(BENCH_DIR)/bench/vorpel-bench --benchmark_out=build/bench.json --benchmark_out_format=json
	$(BENCH_DIR)/bench/vorpel-history-bench
	# The window's slider drag needs a display: a virtual one, so that it runs anywhere.
	xvfb-run -a -s "-screen 0 1280x1024x24" $(BENCH_DIR)/bench/vorpel-window-bench
	xvfb-run -a -s "-screen 0 1280x1024x24" $(BENCH_DIR)/bench/vorpel-texture-editor-bench

# Runs every fuzz target in turn on FUZZ_JOBS cores (all of them by default)
# for FUZZ_SECONDS seconds each, keeping the corpora under build/fuzz, and
# prints each target's executions and any crash file at the end.
fuzz: deps
	@cmake -S . -B $(FUZZ_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DVORPEL_BUILD_TESTS=OFF -DVORPEL_BUILD_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS) --target $(addprefix fuzz_,$(FUZZ_TARGETS))
	@fuzz/run_fuzzers.sh $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZ_JOBS) $(FUZZ_TARGETS)

# The window for SOAK_MINUTES minutes of random user actions, checked after
# every step, then SOAK_KILLS kills of it, each restored from its autosave
# (tests/ui/soak/). A failure prints the seed that replays it (SOAK_SEED=...).
soak: deps
	@cmake -S . -B $(SOAK_DIR) $(GENERATOR) $(SOAK_CMAKE) >/dev/null
	@cmake --build $(SOAK_DIR) -j $(JOBS) --target vorpel-soak
	cd $(SOAK_DIR) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 $(SOAK_ENV) \
	  xvfb-run -a -s "-screen 0 1280x1024x24" tests/ui/soak/vorpel-soak --minutes $(SOAK_MINUTES) $(if $(SOAK_SEED),--seed $(SOAK_SEED)) && \
	  $(SOAK_ENV) xvfb-run -a -s "-screen 0 1280x1024x24" tests/ui/soak/vorpel-soak --kills $(SOAK_KILLS) $(if $(SOAK_SEED),--seed $(SOAK_SEED))

# The run-time player's size table: code and read-only data of each part, of
# the whole player and of the player built for each example (its feature
# header from vorpel-cli features), each also packed with xz -9e.
player-size: deps
	@cmake -S . -B $(RUN_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DVORPEL_BUILD_TESTS=OFF >/dev/null
	@cmake --build $(RUN_DIR) -j $(JOBS) --target vorpel-cli
	@scripts/player_size.sh $(RUN_DIR)/cli/vorpel-cli examples

# The C and C++ sources git knows, formatted with the project's .clang-format
# by the clang-format that scripts/install-deps.sh installs (Debian 12: 14).
FORMAT_SOURCES = $(shell git ls-files '*.c' '*.cpp' '*.h')

format: deps
	@clang-format -i --style=file $(FORMAT_SOURCES)

# Fails, naming each file and line, where a source differs from its formatted form.
format-check: deps
	@clang-format --dry-run --Werror --style=file $(FORMAT_SOURCES)

clean:
	rm -rf build
