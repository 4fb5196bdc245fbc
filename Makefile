BUILD ?= build
JOBS ?= $(shell nproc)

# Debian packages the build and the tests need beyond the machine image:
# the emulated CPU, DOSBox as the peer, a virtual X display with a key sender,
# and the FAT tools for the floppy images.
PACKAGES := libunicorn-dev dosbox xvfb xdotool mtools dosfstools g++-multilib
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

# 1.44 MB FAT12 images of disk 1 and disk 2 in $(BUILD)/disks.
disks: build
	cmake --build $(BUILD) --target disks

demo: build disks
	$(BUILD)/vxpc --cd 'A:\' -- VXINST.EXE

clean:
	rm -rf $(BUILD)
