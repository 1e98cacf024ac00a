// A library without registration entry points.
extern "C" int RegsvrTestNothing() { return 0; }
