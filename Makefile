# The two commands of the README: `make run` and `make test`; and `make package`.
# Each build tree is a preset of CMakePresets.json: default, check, package, web.
BUILD  ?= build
JOBS   ?= $(shell nproc)
# CI sets CI=true: warnings become errors there.
WERROR ?= $(if $(CI),ON,OFF)
# Compilers go through ccache when it is installed; nothing needs it.
CCACHE ?= $(shell command -v ccache 2>/dev/null)
CONFIGURE = -DSKYVANE_WERROR=$(WERROR) \
    $(if $(CCACHE),-DCMAKE_C_COMPILER_LAUNCHER=$(CCACHE) -DCMAKE_CXX_COMPILER_LAUNCHER=$(CCACHE))
# The Debian package is built in a tree of its own: installed prefix /usr,
# Debian's compiler and linker flags, VARPACK linked as Debian links programs,
# no tests. The package lands in $(BUILD)/.
PACKAGE_BUILD ?= $(BUILD)-package

# The web page: built with Debian's emscripten into $(WEB_BUILD)/site (the
# web preset).
WEB_BUILD ?= build-web
WEB_PORT  ?= 8086
# Debian's emscripten finds its node modules there; node 20 runs its output
# only without the fetch it brings of its own.
WEB_ENV = NODE_PATH=/usr/share/nodejs NODE_OPTIONS=--no-experimental-fetch

.PHONY: all deps build run test package test-package bench bench-web clean web web-serve

all: build

deps:
	@bash tools/install-deps.sh

build: deps
	cmake --preset default -B $(BUILD) $(CONFIGURE)
	cmake --build $(BUILD) -j$(JOBS)

# The editor runs in run/, a working folder kept out of git: its saves land there.
run: build
	mkdir -p run
	cp $(BUILD)/bin/STD.FNT $(BUILD)/bin/TILS.PCX run/
	cd run && ../$(BUILD)/bin/editor

# Every test twice: the normal build, then a clang build with AddressSanitizer
# and UndefinedBehaviorSanitizer that also replays each fuzz target's corpus.
# The normal build's tests include the web page's in a headless Chromium.
test: build web
	cmake --preset default -B $(BUILD) $(CONFIGURE) -DSKYVANE_WEB_SITE=$(CURDIR)/$(WEB_BUILD)/site
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)
	cmake --preset check -B $(BUILD)-check $(CONFIGURE)
	cmake --build $(BUILD)-check -j$(JOBS)
	cd $(BUILD)-check && ctest --output-on-failure -j$(JOBS)
	$(MAKE) test-package

# Installs the package on this machine, checks the installed programs and
# removes the package again; skips when not root.
test-package: package
	/usr/bin/python3 tests/package/package_test.py $(BUILD)

# Every hardening option Debian knows, as its own packages may ask for.
package: export DEB_BUILD_MAINT_OPTIONS = hardening=+all
package: deps
	cmake --preset package -B $(PACKAGE_BUILD) $(CONFIGURE) \
	    -DCMAKE_C_FLAGS="$$(dpkg-buildflags --get CPPFLAGS) $$(dpkg-buildflags --get CFLAGS)" \
	    -DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CPPFLAGS) $$(dpkg-buildflags --get CXXFLAGS)" \
	    -DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)"
	cmake --build $(PACKAGE_BUILD) -j$(JOBS)
	rm -f $(PACKAGE_BUILD)/skyvane-kit_*.deb
	cd $(PACKAGE_BUILD) && cpack -G DEB
	mkdir -p $(BUILD)
	rm -f $(BUILD)/skyvane-kit_*.deb
	cp $(PACKAGE_BUILD)/skyvane-kit_*.deb $(BUILD)/

# The page takes the font and tile sheet the native build draws, and fflate
# (pinned in web/package-lock.json) for its .zip files.
web: deps
	cmake --preset default -B $(BUILD) $(CONFIGURE)
	cmake --build $(BUILD) -j$(JOBS) --target skyvane_assets
	cd web && npm ci --no-audit --no-fund
	$(WEB_ENV) cmake --preset web -B $(WEB_BUILD) $(CONFIGURE) -DSKYVANE_ASSETS_DIR=$(CURDIR)/$(BUILD)/bin \
	    -DSKYVANE_ZIP_LIBRARY=$(CURDIR)/web/node_modules/fflate/umd/index.js
	$(WEB_ENV) cmake --build $(WEB_BUILD) -j$(JOBS)

# Any static web server will do; this one says where the page is.
web-serve: web
	@echo "The editor's page: http://127.0.0.1:$(WEB_PORT)/ (Ctrl+C stops the server)"
	/usr/bin/python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory $(WEB_BUILD)/site

bench: build
	$(BUILD)/bin/skyvane_bench

# The web page's size and times in a headless Chromium, beside their goals.
bench-web: web
	/usr/bin/python3 bench/web_bench.py $(WEB_BUILD)/site

clean:
	rm -rf $(BUILD) build-*
