// Included last by a source file that uses Xlib: Xlib's macros would reach
// the files a unity build puts after it (GoogleTest has a Bool() and a None
// of its own). No include guard: each such file includes it.
#undef Bool
#undef None
#undef Status
#undef True
#undef False
#undef Success
#undef Always
