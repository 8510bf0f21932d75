/*
 * Builds the --version text from compile-time macros: the version with a Beta suffix, the compile
 * date and time, and the compiler and SLEEF versions.
 */
#include "common/Version.h"

#include <sleef.h>

#include "common/Log.h"

#ifndef FZ_VERSION
#error "FZ_VERSION must name the project's version"
#endif

const char* ProgramVersion() { return FZ_VERSION "-Beta"; }

const char* BuildDate() { return __DATE__ " " __TIME__; }

std::string BuildTools() {
#if defined(__clang__)
  // Tested first because clang also defines __GNUC__.
  const std::string compiler = Format("clang++ %d.%d.%d", __clang_major__, __clang_minor__, __clang_patchlevel__);
#elif defined(__GNUC__)
  const std::string compiler = Format("g++ %d.%d.%d", __GNUC__, __GNUC_MINOR__, __GNUC_PATCHLEVEL__);
#else
  const std::string compiler = "an unknown compiler";
#endif
  return compiler + Format(", SLEEF %d.%d.%d", SLEEF_VERSION_MAJOR, SLEEF_VERSION_MINOR, SLEEF_VERSION_PATCHLEVEL);
}
