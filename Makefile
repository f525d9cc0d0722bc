# Front door: `make run` starts the program, `make test` builds and runs every test.
# Both install the Debian packages that are missing first (as root), then configure and build.

PACKAGES := cmake g++ ninja-build pkg-config qt6-base-dev qt6-charts-dev libgl-dev \
            libsqlcipher-dev sqlcipher libzip-dev libsodium-dev fonts-noto-cjk \
            python3 python3-openpyxl xvfb xauth qt6-translations-l10n \
            desktop-file-utils appstream poppler-utils dpkg-dev clang libclang-rt-14-dev
PACKAGES += qt6-svg-dev
PACKAGES += libqt6opengl6-dev
# The calculation sheet's font: its glyphs map back to their characters, so PDF text can be copied.
PACKAGES += fonts-wqy-microhei
# The package test renders the manual pages with man.
PACKAGES += man-db
BUILD ?= build
BUILD_ASAN ?= build-asan
BUILD_FUZZ ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS ?= $(shell nproc)
CCACHE_FLAG := $(if $(shell command -v ccache),-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)

.PHONY: deps configure build run test test-asan format format-check clean bench install fuzz deb lint-deb

deps:
	@missing="$$(for p in $(PACKAGES); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done | tr '\n' ' ')"; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "Installing: $$missing"; \
	    apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $$missing || exit 1; \
	  else \
	    echo "Missing packages. Run as root:"; \
	    echo "  apt-get update && apt-get install -y --no-install-recommends $$missing"; \
	    exit 1; \
	  fi; \
	fi

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CCACHE_FLAG)

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@if [ -x $(BUILD)/rainledger ]; then \
	  if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	    echo "No display: starting under xvfb-run (use rainledger-cli for headless work)"; \
	    xvfb-run -a $(BUILD)/rainledger; \
	  else $(BUILD)/rainledger; fi; \
	else $(BUILD)/rainledger-cli --help; fi

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

$(BUILD_ASAN)/build.ninja:
	cmake -S . -B $(BUILD_ASAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRAINLEDGER_SANITIZE=ON $(CCACHE_FLAG)

test-asan: deps $(BUILD_ASAN)/build.ninja
	cmake --build $(BUILD_ASAN) -j $(JOBS)
	cd $(BUILD_ASAN) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS)

# Installs into PREFIX (default /usr/local); DESTDIR stages the tree for a package.
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# The Debian package (cpack), then lintian on it: no error and no warning may remain (the
# informational tags are shown too). lintian is installed first when missing (as root).
deb: build
	cd $(BUILD) && cpack -G DEB

lint-deb: deb
	@command -v lintian >/dev/null || { \
	  if [ "$$(id -u)" = 0 ]; then \
	    apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends lintian; \
	  else echo "lintian is missing. Run as root: apt-get install -y --no-install-recommends lintian"; exit 1; fi; }
	lintian --info --display-info --fail-on error,warning $(BUILD)/rainledger_*.deb

# libFuzzer targets (clang, AddressSanitizer + UBSan), each run for FUZZ_SECONDS.
$(BUILD_FUZZ)/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B $(BUILD_FUZZ) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DRAINLEDGER_FUZZ=ON -DRAINLEDGER_WERROR=OFF $(CCACHE_FLAG)

fuzz: deps $(BUILD_FUZZ)/build.ninja
	cmake --build $(BUILD_FUZZ) -j $(JOBS) --target fuzzers
	bash fuzz/run.sh $(BUILD_FUZZ) $(FUZZ_SECONDS)

bench: build
	bash bench/run.sh $(BUILD)

SOURCES_CMD := find src tests tools bench fuzz \( -name '*.cpp' -o -name '*.h' \) 2>/dev/null

format:
	$(SOURCES_CMD) | xargs clang-format -i

format-check:
	@command -v clang-format >/dev/null || { apt-get update && apt-get install -y --no-install-recommends clang-format; }
	$(SOURCES_CMD) | xargs clang-format --dry-run --Werror

clean:
	rm -rf $(BUILD) $(BUILD_ASAN) $(BUILD_FUZZ)
