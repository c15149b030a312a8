// The unit that GoogleTest's precompiled header is built with; every test reuses it.
