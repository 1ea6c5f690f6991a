// The one source of a precompiled-header host (cmake/Precompilados.cmake):
// the host exists to compile its headers once for the targets that reuse them.
