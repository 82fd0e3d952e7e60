# Entry points for a fresh Debian 12 machine: `make run` and `make test`.
BUILD_DIR ?= build
PACKAGES := build-essential cmake ninja-build pkg-config git \
	qt6-base-dev qt6-base-dev-tools libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 \
	sqlcipher libssl-dev libzip-dev zlib1g-dev \
	libgtest-dev libgmock-dev googletest libbenchmark-dev \
	poppler-utils fonts-dejavu-core fonts-dejavu-extra fontconfig xvfb xauth \
	qt6-translations-l10n

.PHONY: deps build run test bench clean

deps:
	@scripts/install-deps.sh $(PACKAGES)
	@scripts/fetch-sqlcipher.sh

build: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD_DIR)

run: build
	$(BUILD_DIR)/src/app/tramvel

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2

# Benchmarks of the performance budget (not part of `make test`).
bench: deps
	cmake -S . -B $(BUILD_DIR)-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTRAMVEL_BENCH=ON
	cmake --build $(BUILD_DIR)-bench --target recompute_bench startup_bench declaration_bench
	$(BUILD_DIR)-bench/bench/recompute_bench
	$(BUILD_DIR)-bench/bench/startup_bench
	$(BUILD_DIR)-bench/bench/declaration_bench

clean:
	rm -rf $(BUILD_DIR)
