# Every fuzz target, listed once, one line a list: the Makefile includes this file for
# `make fuzz`, and tests/fuzz/targets.cmake reads it for the libFuzzer build and the replay of
# each target's seed corpus as an ordinary test.
VOZODOR_FUZZ_TARGETS = parse read_line record session telnet
# The companion's, where it is built.
VOZODOR_CTL_FUZZ_TARGETS = import command
