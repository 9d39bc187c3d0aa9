# The two commands of the README: `make run` and `make test`.
BUILD  ?= build
JOBS   ?= $(shell nproc)
# CI sets CI=true: warnings become errors there.
WERROR ?= $(if $(CI),ON,OFF)

.PHONY: all deps build run test bench clean

all: build

deps:
	@bash tools/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -DSKYVANE_WERROR=$(WERROR)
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
	CC=clang CXX=clang++ cmake -S . -B $(BUILD)-check -DSKYVANE_SANITIZE=ON -DSKYVANE_FUZZ=ON \
	    -DSKYVANE_BENCH=OFF -DSKYVANE_WERROR=$(WERROR)
	cmake --build $(BUILD)-check -j$(JOBS)
	cd $(BUILD)-check && ctest --output-on-failure -j$(JOBS)

bench: build
	$(BUILD)/bin/skyvane_bench

clean:
	rm -rf $(BUILD) build-*
