# The two commands a newcomer needs: `make run` and `make test`. Both install what they need first.
.PHONY: run test setup build build-web build-shell build-windows lint package

# `make run` installs only what running needs (no Wine or mingw, which only the tests of the Windows layer use).
run:
	@bash scripts/setup.sh base shell web
	@bash scripts/build-web.sh
	@bash scripts/run.sh

test: setup
	@bash scripts/test.sh

setup:
	@bash scripts/setup.sh

build: build-web build-shell

build-web:
	@bash scripts/build-web.sh

build-shell: build-web
	@bash scripts/build-shell.sh

build-windows:
	@bash scripts/build-windows.sh

# The Release shell as a Debian package (build-release/zeyo-desktop_<version>_amd64.deb).
package: setup
	@bash scripts/package-deb.sh

lint: setup
	@bash scripts/lint.sh
