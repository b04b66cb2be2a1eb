# Set-up, build and test in one step each: `make run` and `make test`.
PACKAGES := cmake g++ make pkg-config libsqlite3-dev sqlite3 libssl-dev libcairo2-dev libpango1.0-dev \
	libsdl2-dev libjpeg-dev libpng-dev libdeflate-dev uuid-dev nlohmann-json3-dev libcurl4-openssl-dev libmpg123-dev libicu-dev \
	fonts-noto-core fonts-noto-ui-core fonts-noto-cjk fonts-dejavu-core xvfb xauth xdotool googletest libgtest-dev \
	libgmock-dev libbenchmark-dev lame clang-format chromium chromium-driver python3-selenium
JOBS ?= $(shell nproc)
BUILD := build
ASAN_BUILD := build-asan

.PHONY: deps app build run test format-check test-plain test-asan bench clean

deps:
	@bash .ci/deps.sh $(PACKAGES)

# The app alone (and the pictures and sounds it loads); the tests and
# benchmarks are built by `make build` and `make test`.
app: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target pelun

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

run: app
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "No display found. Run the app headless with a driver script, for example:"; \
	  echo "  $(BUILD)/pelun --headless --script tests/scenarios/start.pls --docs /tmp/pelun-try"; \
	  echo "(--docs keeps the try-out's diary in /tmp/pelun-try, away from your own),"; \
	  echo "or start it under a virtual X server: xvfb-run -a $(BUILD)/pelun --docs /tmp/pelun-try"; \
	else $(BUILD)/pelun $(ARGS); fi

test: deps format-check test-plain test-asan

# Every C++ source keeps the repository's .clang-format; a file that differs fails the tests.
format-check:
	git ls-files '*.cpp' '*.h' '*.cc' | xargs clang-format --dry-run --Werror

test-plain:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DPELUN_SANITIZE=ON >/dev/null
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/.ci/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS)

bench: build
	@for b in $(BUILD)/*_bench; do echo "== $$b"; $$b; done

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
