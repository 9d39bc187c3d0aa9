# The two commands of the README: `make run` and `make test`; and `make package`.
# Each build tree is a preset of CMakePresets.json: default, check, package.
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

.PHONY: all deps build run test package test-package bench clean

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
test: build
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

bench: build
	$(BUILD)/bin/skyvane_bench

clean:
	rm -rf $(BUILD) build-*
