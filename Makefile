BUILD ?= build
JOBS ?= $(shell nproc)

# Debian packages the build and the tests need beyond the machine image:
# the emulated CPU, DOSBox as the peer, a virtual X display with a key sender,
# and the FAT tools for the floppy images.
PACKAGES := libunicorn-dev dosbox xvfb xdotool mtools dosfstools
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all deps build test demo disks bench clean

all: build

# Installs only what is missing; apt-get update runs once, and only then.
deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get update -qq && \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $$missing; \
	fi

$(BUILD)/Makefile: CMakeLists.txt | deps
	cmake -S . -B $(BUILD)

build: deps $(BUILD)/Makefile
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

demo: build
	$(BUILD)/vxpc --cd 'A:\' -- VXINST.EXE

# Speed is measured in a Release build of its own, side by side with the host's
# tools (cp, rm -rf, sed, grep -v); bench_vx too when Google Benchmark is there.
RELEASE ?= build-release
bench: deps
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(RELEASE) -j $(JOBS) --target vxpc demo_disks
	@if cmake --build $(RELEASE) --target help | grep -q bench_vx; then \
	  cmake --build $(RELEASE) -j $(JOBS) --target bench_vx; fi
	python3 bench/compare.py $(RELEASE)

clean:
	rm -rf $(BUILD)
