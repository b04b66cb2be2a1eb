# Set-up, build and test in one step each: `make run` and `make test`.
# What building and running the app needs (lame encodes the app's sounds;
# xvfb runs it without a display).
APP_PACKAGES := cmake g++ make pkg-config libsqlite3-dev libssl-dev libcairo2-dev libpango1.0-dev \
	libsdl2-dev libjpeg-dev libpng-dev libdeflate-dev uuid-dev nlohmann-json3-dev libcurl4-openssl-dev libmpg123-dev libicu-dev \
	fonts-noto-core fonts-noto-ui-core fonts-noto-cjk fonts-dejavu-core lame xvfb xauth
# What the tests and benchmarks need besides: the database checks of the
# scenarios, the window tests, GoogleTest, Google Benchmark, the format
# check and the browser that loads the Wi-Fi backup page.
TEST_PACKAGES := sqlite3 xdotool googletest libgtest-dev libgmock-dev libbenchmark-dev clang-format \
	chromium chromium-driver python3-selenium
JOBS ?= $(shell nproc)
BUILD := build
ASAN_BUILD := build-asan
# The try-out of `make run` without a display keeps everything on this
# machine: the app's server and the analytics hits go to a closed port.
TRY_OUT := PELUN_ANALYTICS_URL=http://127.0.0.1:9/collect $(BUILD)/pelun --server http://127.0.0.1:9 --docs /tmp/pelun-try

.PHONY: deps deps-app app build run test format-check test-plain test-asan bench soak clean

deps-app:
	@bash .ci/deps.sh $(APP_PACKAGES)

deps:
	@bash .ci/deps.sh $(APP_PACKAGES) $(TEST_PACKAGES)

# The app alone (and the pictures and sounds it loads); the tests are built
# by `make build` and `make test`, the benchmarks by `make build` and
# `make bench`.
app: deps-app
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target pelun

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target all benchmarks

run: app
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "No display found. Run the app headless with a driver script, for example:"; \
	  echo "  $(TRY_OUT) --headless --script tests/scenarios/start.pls"; \
	  echo "(--docs keeps the try-out's diary in /tmp/pelun-try, away from your own),"; \
	  echo "or start it under a virtual X server: xvfb-run -a $(TRY_OUT)"; \
	else $(BUILD)/pelun $(ARGS); fi

test: deps format-check test-plain test-asan

# Every C++ source keeps the repository's .clang-format; a file that differs fails the tests.
format-check:
	git ls-files '*.cpp' '*.h' '*.cc' | xargs clang-format --dry-run --Werror

test-plain:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure --no-tests=error -j $(JOBS)

test-asan:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DPELUN_SANITIZE=ON >/dev/null
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/.ci/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure --no-tests=error -j $(JOBS)

# The long run of the random walk: 100,000 actions from every start on every
# device profile, in the sanitizer build with leak detection on; the report
# (scenes reached, actions, findings) is printed and kept in
# $(ASAN_BUILD)/walk-soak-report.txt.
SOAK_ACTIONS ?= 100000
soak: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DPELUN_SANITIZE=ON >/dev/null
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target walk_soak
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/.ci/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ./walk_soak --actions $(SOAK_ACTIONS) --jobs $(JOBS) --report walk-soak-report.txt

bench: build
	@for b in $(BUILD)/*_bench; do echo "== $$b"; $$b; done

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
