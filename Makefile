# The two commands a newcomer needs: `make run` and `make test`. Both install what they need first.
.PHONY: run test setup build build-web build-shell build-windows lint

run: setup build-web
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

lint: setup
	@bash scripts/lint.sh
