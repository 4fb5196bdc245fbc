BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all build test demo clean

all: build

$(BUILD)/Makefile: CMakeLists.txt
	cmake -S . -B $(BUILD)

build: $(BUILD)/Makefile
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

demo: build
	$(BUILD)/vxpc --cd 'A:\' -- VXINST.EXE

clean:
	rm -rf $(BUILD)
