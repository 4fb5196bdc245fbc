BUILD ?= build
JOBS ?= $(shell nproc)

# Debian packages the build and the tests need beyond the machine image:
# the emulated CPU, DOSBox as the peer, a virtual X display with a key sender,
# and the FAT tools for the floppy images; QEMU runs the real DOS peer (tests/qemu).
PACKAGES := libunicorn-dev dosbox xvfb xdotool mtools dosfstools g++-multilib libbenchmark-dev
# clang and its fuzzer run time, for make fuzz.
PACKAGES += clang libclang-rt-14-dev
PACKAGES += qemu-system-x86
# genisoimage writes the CD images (the demo disc, the tests' discs).
PACKAGES += genisoimage
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all deps build test demo disks bench fuzz clean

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

# 1.44 MB FAT12 images of disk 1 and disk 2 in $(BUILD)/disks, and their files
# in one folder ($(BUILD)/disks/VXDISKS) for a DOSBox that mounts one image only.
disks: build
	cmake --build $(BUILD) --target disks

# The installer's own endings are no failure of make: 3 after a complete
# installation, 0 after an abort or a program the script runs. Anything else
# (1: a distribution file missing or the disk change abandoned; vxpc's own
# errors) fails the target with the status in words.
VXPC ?= $(BUILD)/vxpc
demo: build disks
	@$(VXPC) --cd 'A:\' -- VXINST.EXE; status=$$?; \
	case $$status in \
	  3) echo "installation complete (status 3)" ;; \
	  0) echo "installation ended before completion: aborted, or a program named by the script ran (status 0)" ;; \
	  1) echo "installation stopped: a distribution file is missing or the disk change was abandoned (status 1)"; exit 1 ;; \
	  *) echo "vxpc failed (status $$status)"; exit $$status ;; \
	esac

# Speed is measured in a Release build of its own, side by side with the host's
# tools (cp, rm -rf, sed, grep -v); bench_vx too when Google Benchmark is there.
RELEASE ?= build-release
bench: deps
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(RELEASE) -j $(JOBS) --target vxpc demo_disks VXINST_exe UNINST_exe
	cmake --build $(RELEASE) -j $(JOBS) --target bench_vx
	$(RELEASE)/bench_vx
	python3 bench/compare.py $(RELEASE)
	python3 bench/peers.py $(RELEASE)

# Every fuzz target (clang, libFuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer) in a build of its own, then all of them side by
# side for FUZZ_SECONDS each; FUZZ_TARGETS picks some. Fails when one finds a
# fault (fuzz/run_all.sh says where its input is).
FUZZ ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?= ini keylist shell config enabler sprach script install ulog startup loader code
fuzz: deps
	cmake -S . -B $(FUZZ) -DCMAKE_CXX_COMPILER=clang++ -DVX_FUZZ=ON
	cmake --build $(FUZZ) -j $(JOBS) $(addprefix --target fuzz_,$(FUZZ_TARGETS))
	fuzz/run_all.sh $(FUZZ) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

clean:
	rm -rf $(BUILD)
