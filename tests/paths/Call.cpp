// The script-call helper is shared with the core function tests.
#include "tests/script_functions/Call.cpp"
