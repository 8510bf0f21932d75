# Formulon Zizi: `make run` and `make test` are all a newcomer needs.
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=Release
CMAKE_FLAGS += -DCMAKE_INSTALL_PREFIX=$(PREFIX)

.PHONY: all deps configure build run test cluster-test bench bench-search tsan fuzz screenshots clean pot install uninstall

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@$(BUILD_DIR)/formulon-zizi

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# The README's Slurm array job on a one-node Slurm that the test starts and
# stops (as root; it skips with a message elsewhere). About a minute.
cluster-test: build
	@FORMULON_CLI=$(BUILD_DIR)/formulon-cli bash tests/cluster/cluster_test.sh

bench: build
	@$(BUILD_DIR)/bench/core_bench

# Search quality of the two methods on public benchmark problems: one worker,
# SEARCH_SECONDS per run, SEARCH_SEEDS seeds; prints a table (about
# 2 x 13 x seeds x seconds of wall time).
# SEARCH_SET=multi runs the problems of several variables, unseen the 15
# problems nobody tuned on (noise, sparse points, real exponents, rational
# functions, measured data, harder shapes), all the three sets.
SEARCH_SECONDS ?= 10
SEARCH_SEEDS ?= 3
SEARCH_SET ?= one
bench-search: build
	@$(BUILD_DIR)/bench/search_bench --seconds $(SEARCH_SECONDS) --seeds $(SEARCH_SEEDS) --set $(SEARCH_SET)

# The core tests built with ThreadSanitizer; they must run clean.
TSAN_DIR ?= build-tsan
tsan: deps
	@cmake -S . -B $(TSAN_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS="-fsanitize=thread -O1" \
	  -DFZ_BUILD_BENCH=OFF -DFZ_BUILD_GUI=OFF >/dev/null
	@cmake --build $(TSAN_DIR) -j $(JOBS) --target core_tests
	@TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" $(TSAN_DIR)/tests/core_tests --gtest_brief=1

# The project-file reader under libFuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer (clang). Not part of `make test`.
FUZZ_SECONDS ?= 600
FUZZ_DIR ?= build-fuzz
fuzz: build
	@cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fsanitize=fuzzer-no-link -fno-sanitize-recover=undefined" \
	  -DFZ_BUILD_TESTS=OFF -DFZ_BUILD_BENCH=OFF -DFZ_BUILD_GUI=OFF -DFZ_BUILD_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS) --target project_reader_fuzz table_seeds
	@mkdir -p $(FUZZ_DIR)/corpus
	@$(FUZZ_DIR)/fuzz/table_seeds $(FUZZ_DIR)/corpus
	@$(BUILD_DIR)/formulon-cli new $(FUZZ_DIR)/corpus/seed.flx --force --expr 'x^2' --min 0 --max 2 --count 5 --apcf 1 >/dev/null
	@$(BUILD_DIR)/formulon-cli add $(FUZZ_DIR)/corpus/seed.flx 'sin(x)*x+1' >/dev/null
	@$(BUILD_DIR)/formulon-cli new $(FUZZ_DIR)/corpus/seed-evolution.flx --force --expr 'x^2' --min 0 --max 2 --count 5 \
	  --method evolution --population 50 --no-fit-constants --max-elements 30 >/dev/null
	@$(BUILD_DIR)/formulon-cli add $(FUZZ_DIR)/corpus/seed-evolution.flx 'sin(x)*x+1' >/dev/null
	@cd $(FUZZ_DIR) && ./fuzz/project_reader_fuzz -max_total_time=$(FUZZ_SECONDS) -rss_limit_mb=2048 corpus
# Screenshots of the main window on each page and of each dialog, taken on a
# virtual display with a temporary HOME, written to $(BUILD_DIR)/screenshots
# (English) and $(BUILD_DIR)/screenshots/ru (Russian).
screenshots: build
	@cmake --build $(BUILD_DIR) --target formulon-screenshots -j $(JOBS)
	@tmp=$$(mktemp -d) && rm -rf $(BUILD_DIR)/screenshots && \
	  HOME=$$tmp XDG_CONFIG_HOME=$$tmp/config XDG_DATA_HOME=$$tmp/data \
	  xvfb-run -a -s '-screen 0 1280x900x24' $(BUILD_DIR)/formulon-screenshots \
	    $(BUILD_DIR)/screenshots tools/xwd2png.py && \
	  HOME=$$tmp XDG_CONFIG_HOME=$$tmp/config XDG_DATA_HOME=$$tmp/data \
	  xvfb-run -a -s '-screen 0 1280x900x24' $(BUILD_DIR)/formulon-screenshots \
	    $(BUILD_DIR)/screenshots/ru tools/xwd2png.py ru; status=$$?; rm -rf $$tmp; exit $$status

# The message template po/formulon-line.pot from the sources, merged into
# po/ru.po (new messages then wait there, untranslated, for a translator).
pot:
	@bash scripts/extract-messages.sh po/formulon-line.pot
	@msgmerge --quiet --update --backup=none --no-wrap po/ru.po po/formulon-line.pot
	@msgfmt --statistics -o /dev/null po/ru.po

# Installs the two programs, the catalogs, the icons, the desktop entry, the
# MIME package and the Python package formulon under $(PREFIX) (default
# /usr/local; the package where the build's python3 finds packages of
# PREFIX); DESTDIR is honoured.
# `make uninstall` removes exactly the files installed.
install: build
	@DESTDIR=$(DESTDIR) cmake --install $(BUILD_DIR)
	@cp $(BUILD_DIR)/install_manifest.txt $(BUILD_DIR)/installed-files.txt
	@if [ -z "$(DESTDIR)" ]; then \
	  command -v update-mime-database >/dev/null && update-mime-database $(PREFIX)/share/mime || true; \
	  command -v update-desktop-database >/dev/null && update-desktop-database -q $(PREFIX)/share/applications || true; \
	  command -v gtk-update-icon-cache >/dev/null && gtk-update-icon-cache -q -t $(PREFIX)/share/icons/hicolor || true; \
	fi

uninstall:
	@test -f $(BUILD_DIR)/installed-files.txt || { echo "nothing installed from $(BUILD_DIR)"; exit 1; }
	@sed 's|^|$(DESTDIR)|' $(BUILD_DIR)/installed-files.txt | xargs -d '\n' rm -f --
	@# The bytecode Python wrote beside the package, then the package's folder.
	@sed -n 's|/__init__\.py$$||p' $(BUILD_DIR)/installed-files.txt | while read -r dir; do \
	  rm -rf "$(DESTDIR)$$dir/__pycache__"; rmdir "$(DESTDIR)$$dir" 2>/dev/null || true; done
	@echo "removed $$(wc -l < $(BUILD_DIR)/installed-files.txt) files"

clean:
	@rm -rf $(BUILD_DIR)
