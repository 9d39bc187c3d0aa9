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

test: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

bench: build
	$(BUILD)/bin/skyvane_bench

clean:
	rm -rf $(BUILD) build-*
