# The commands a person types. `make run` and `make test` install what is
# missing, build, and then start Veltra or run every suite through CTest.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: run test build deps configure release format clean

run: build
	scripts/run.sh $(BUILD_DIR)

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j$(JOBS)

build: deps configure
	cmake --build $(BUILD_DIR) -j$(JOBS)

deps:
	@scripts/install-deps.sh

configure:
	@cmake -S . -B $(BUILD_DIR) -DVELTRA_AUTOMATION=ON $(CMAKE_FLAGS) >/dev/null

# A build without the automation switch and without the test suites.
release: deps
	cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DVELTRA_AUTOMATION=OFF -DVELTRA_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build build-release -j$(JOBS)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.hpp')
	cd ui && npx prettier --write .

clean:
	rm -rf $(BUILD_DIR) build-release ui/dist
