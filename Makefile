# Newcomer entry points: `make run` builds and starts Tessaro, `make test` builds and runs every test.
# Both install the Debian packages the project needs when they are missing.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: deps build run test bench clean

deps:
	./scripts/install-deps.sh

CONFIGURE = cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps
	$(CONFIGURE) -DTESSARO_BUILD_BENCH=OFF
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	./$(BUILD_DIR)/tessaro

# A test without a timeout of its own gets 300 s: a hang fails it instead of holding the run.
test: build
	cd $(BUILD_DIR) && ctest --output-on-failure --timeout 300 -j $(JOBS)

# Builds the benchmarks under bench/ and runs each one; they print their figures.
bench: deps
	./scripts/install-deps.sh --bench
	$(CONFIGURE) -DTESSARO_BUILD_BENCH=ON
	cmake --build $(BUILD_DIR) -j $(JOBS)
	for program in $(BUILD_DIR)/bench/*/bench_*; do echo "== $$program"; "$$program" || exit 1; done

clean:
	rm -rf $(BUILD_DIR)
