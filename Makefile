# Wraps CMake: `make run` installs what building the editor needs, builds it and edits zuno.cfg
# here (or CFG=path), `make test` installs what the tests need, builds and runs every test.
BUILD    ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
WINDOWS_BUILD ?= build-windows
# The Linux builds for the other machines a board runs on, each in build-<Debian architecture>.
CROSS_ARCHES ?= arm64 armhf i386
FUZZ_SECONDS ?= 60
# The targets are listed once, in tests/fuzz/targets.mk.
include tests/fuzz/targets.mk
FUZZ_TARGETS ?= $(VOZODOR_FUZZ_TARGETS) $(VOZODOR_CTL_FUZZ_TARGETS)
CFG      ?= zuno.cfg
JOBS     ?= $(shell nproc 2>/dev/null || echo 2)
MAKEFLAGS += --no-print-directory
CMAKE_FLAGS ?=

PREFIX   ?= /usr/local
DESTDIR  ?=

.PHONY: all build build-deps build-tests run test check check-deps test-fresh deps asan fuzz bench \
  install uninstall package package-all package-deps screenshots format format-check clean windows \
  package-windows cross

all: build

# The program alone needs nothing beyond the compiler and CMake, which build-deps installs when
# either is missing; the tests are added to the build once `make test` has installed what they
# need.
build: build-deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# The tests run the Windows build too, under wine, and the builds for the other machines under
# qemu-user.
build-tests: deps windows cross
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DVOZODOR_TESTS=ON \
	  -DVOZODOR_WINDOWS_BUILD=$(abspath $(WINDOWS_BUILD)) \
	  -DVOZODOR_CROSS_BUILDS="$(foreach arch,$(CROSS_ARCHES),$(arch)=$(abspath build-$(arch));)" \
	  $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# The editor alone: nothing else is built for it. Leaving it with 0 (status 3) is no failure.
run: build-deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target vozodor
	@$(BUILD)/vozodor "$(CFG)" || { status=$$?; [ $$status -eq 3 ] || exit $$status; }

build-deps:
	@scripts/install-deps build

deps:
	@scripts/install-deps

# Both programs as static Windows executables, through the mingw-w64 cross compiler, in their
# own build folder; `make package-windows` zips them with the documents.
windows:
	@scripts/install-deps windows
	@cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	  -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(WINDOWS_BUILD) -j $(JOBS)

# Both programs for each of CROSS_ARCHES (64-bit and 32-bit ARM, 32-bit x86), as `make build`
# builds them here, through Debian's cross compilers (cmake/linux-<arch>.cmake), each in its own
# build folder.
cross:
	@scripts/install-deps cross
	@for arch in $(CROSS_ARCHES); do \
	  cmake -S . -B build-$$arch --no-warn-unused-cli -DCMAKE_TOOLCHAIN_FILE=cmake/linux-$$arch.cmake \
	    -DCMAKE_BUILD_TYPE=Release >/dev/null && cmake --build build-$$arch -j $(JOBS) || exit 1; \
	done

package-windows: windows
	@cmake --build $(WINDOWS_BUILD) --target package-windows

test: build-tests
	@scripts/run-tests $(BUILD) $(JOBS)

# The tests that a change usually touches, in a minute or so: those of the labels in
# CHECK_LABELS (a regular expression; docs/developing.md lists the labels), without wine, the
# Windows build, Ansible or the package. `make check CHECK_LABELS=ansible` chooses others.
CHECK_LABELS ?= ^(unit|binary|pty|docs|fuzz|build)$$
check: check-deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DVOZODOR_TESTS=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -L '$(CHECK_LABELS)'

check-deps:
	@scripts/install-deps check

# `make run` and `make test` as the README gives them, on a new Debian 12 root that holds only
# make and git (as root).
test-fresh:
	@scripts/fresh-machine-test

asan: deps
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVOZODOR_SANITIZE=ON \
	  -DVOZODOR_TESTS=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

# Each fuzz target runs FUZZ_SECONDS on a working corpus grown from the seeds in tests/fuzz/corpus.
fuzz: deps
	@cmake -S . -B $(FUZZ_BUILD) -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVOZODOR_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@[ -n "$(strip $(FUZZ_TARGETS))" ] || { echo "make fuzz: no targets"; exit 1; }
	@for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$t $(FUZZ_BUILD)/artifacts; \
	  $(FUZZ_BUILD)/tests/fuzz/$${t}_fuzz -max_total_time=$(FUZZ_SECONDS) -max_len=4096 \
	    -timeout=10 -rss_limit_mb=2048 -artifact_prefix=$(FUZZ_BUILD)/artifacts/$${t}- \
	    $(FUZZ_BUILD)/corpus/$$t tests/fuzz/corpus/$$t > $(FUZZ_BUILD)/$$t.log 2>&1 \
	    || { tail -40 $(FUZZ_BUILD)/$$t.log; exit 1; }; \
	  printf '%-10s %s\n' "$$t" "$$(grep -E '^Done' $(FUZZ_BUILD)/$$t.log)"; \
	done

# The programs, manuals, completions, documents and examples into PREFIX; what only the Debian
# package holds (its copyright, changelog and lintian overrides) stays out. `sudo make install`
# builds as the owner of the source tree, so that root writes nothing into it, and the files in
# place are root's and for everyone to read. `make uninstall` removes exactly what
# `make install` installed, by the list that the install left, and needs no build.
install:
	@scripts/as-tree-owner make build BUILD="$(BUILD)" JOBS="$(JOBS)" CMAKE_FLAGS="$(CMAKE_FLAGS)"
	@DESTDIR="$(DESTDIR)" scripts/install $(BUILD) "$(PREFIX)"

uninstall:
	@DESTDIR="$(DESTDIR)" scripts/uninstall "$(PREFIX)"

# The Debian package in build/ (build/vozodor_<version>_<arch>.deb and its -dbgsym), built from
# debian/ by dpkg-buildpackage, which installs nothing: the build dependencies are installed
# here first. Then the Ansible collection's tarball beside it. Both are the same from every
# build of the same sources: their time is SOURCE_DATE_EPOCH, from debian/changelog.
# VOZODOR_MAINTAINER="Name <address>" names whoever publishes the package as its maintainer.
package: package-deps
	@JOBS=$(JOBS) scripts/build-package $(BUILD)
	@scripts/collection-tarball contrib/ansible_collections/vozodor/zuno $(BUILD)

# The package for every machine a board runs on: amd64 here, and arm64, armhf and i386 through
# Debian's cross compilers, each .deb in build/.
PACKAGE_ARCHES ?= arm64 armhf i386
package-all: package
	@scripts/install-deps package-cross $(PACKAGE_ARCHES)
	@for arch in $(PACKAGE_ARCHES); do JOBS=$(JOBS) scripts/build-package $(BUILD) $$arch || exit 1; done

package-deps:
	@scripts/install-deps package

# Pictures of page 1, the colour page, the sample chart and the exclusion page (also with
# --charset=cp437) in docs/img.
screenshots: build-tests
	@mkdir -p docs/img
	@$(BUILD)/tests/vozodor_screenshots docs/img

# Benchmarks and the figures of start-up, redraw, writes, system calls, instructions, memory.
bench: deps
	@scripts/install-deps bench
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DVOZODOR_TESTS=ON -DVOZODOR_BENCH=ON \
	  $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	@bench/run.sh $(BUILD)

format:
	@clang-format -i $$(git ls-files '*.cpp' '*.hpp')

# Fails when any source is not formatted as `make format` would leave it.
format-check: deps
	@clang-format --dry-run -Werror $$(git ls-files '*.cpp' '*.hpp')

clean:
	@rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(WINDOWS_BUILD) $(CROSS_ARCHES:%=build-%)
