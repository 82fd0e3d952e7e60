# SPDX-License-Identifier: GPL-3.0-or-later
# Entry points for a fresh Debian 12 machine: `make run` and `make test`.
BUILD_DIR ?= build
DEB_DIR ?= $(BUILD_DIR)-deb
PACKAGES := build-essential cmake ninja-build pkg-config git \
	qt6-base-dev qt6-base-dev-tools libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 \
	sqlcipher libssl-dev libzip-dev zlib1g-dev zip unzip python3 \
	libgtest-dev libgmock-dev googletest libbenchmark-dev \
	poppler-utils fonts-dejavu-core fonts-dejavu-extra fontconfig xvfb xauth dpkg-dev \
	qt6-translations-l10n ccache xdotool openbox x11-utils x11-xserver-utils dbus-daemon

# What `make deb` needs besides the build, and what the package test needs besides that:
# debootstrap for the clean root, devscripts for hardening-check.
DEB_PACKAGES := lintian
PACKAGE_TEST_PACKAGES := $(DEB_PACKAGES) debootstrap devscripts

.PHONY: deps build run test test-fast test-sanitize bench deb test-package screenshots clean
SANITIZE_DIR ?= $(BUILD_DIR)-sanitize
# ccache when the machine has it (make deps installs it); read once deps has run.
LAUNCHER = $(if $(shell command -v ccache),-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

deps:
	@scripts/install-deps.sh $(PACKAGES)
	@scripts/fetch-sqlcipher.sh

build: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(LAUNCHER)
	cmake --build $(BUILD_DIR)

run: build
	$(BUILD_DIR)/src/app/tramvel

# Every test twice: in the normal build, then in the sanitizer build.
test: test-fast
	$(MAKE) test-sanitize

# Every test in the normal build only.
test-fast: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2

# Every test, all labels, with everything built under AddressSanitizer and UBSan: a report in
# a test or in any program it starts fails.
test-sanitize: deps
	cmake -S . -B $(SANITIZE_DIR) -G Ninja -DTRAMVEL_SANITIZE=ON $(LAUNCHER)
	cmake --build $(SANITIZE_DIR)
	cd $(SANITIZE_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2; \
		status=$$?; cd $(CURDIR) && scripts/sanitizer-reports.sh $(SANITIZE_DIR) && exit $$status

# Benchmarks of the performance budget (not part of `make test`).
bench: deps
	cmake -S . -B $(BUILD_DIR)-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTRAMVEL_BENCH=ON $(LAUNCHER)
	cmake --build $(BUILD_DIR)-bench --target recompute_bench startup_bench window_bench register_bench declaration_bench \
		maintenance_bench search_bench summary_bench start_peak tramvel-admin
	bench/run-bench.sh $(BUILD_DIR)-bench

# The Debian package ($(DEB_DIR)/tramvel_*.deb), built without the tests and checked by
# lintian, which fails it on an error: install it with `apt install ./$(DEB_DIR)/tramvel_*.deb`.
deb: deps
	@scripts/install-deps.sh $(DEB_PACKAGES)
	cmake -S . -B $(DEB_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRAMVEL_TESTS=OFF \
		-DTRAMVEL_PACKAGE=ON $(LAUNCHER)
	cmake --build $(DEB_DIR)
	rm -f $(DEB_DIR)/tramvel_*.deb
	cd $(DEB_DIR) && cpack -G DEB
	lintian -EvIL +pedantic --fail-on error $(DEB_DIR)/tramvel_*.deb

# The package on a clean Debian 12 root (debootstrap; needs root or sudo, and the network to
# the machine's Debian mirror). About two minutes after the package build: not part of
# `make test`, run before each release.
test-package: deb
	@scripts/install-deps.sh $(PACKAGE_TEST_PACKAGES)
	tests/package/package-test.sh $(DEB_DIR)/tramvel_*.deb

# The screenshots of the user guide (docs/imagenes), taken under Xvfb; not part of `make test`.
screenshots: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRAMVEL_SCREENSHOTS=ON
	cmake --build $(BUILD_DIR) --target tramvel_screenshots
	xvfb-run -a -s "-screen 0 1280x1024x24" $(BUILD_DIR)/docs/tramvel_screenshots docs/imagenes

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(DEB_DIR)
